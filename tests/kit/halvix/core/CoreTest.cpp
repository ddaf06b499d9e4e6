/*
 * Checks how Core finds registered services, orders them by their dependencies, starts them,
 * undoes a failed start and stops them again, and how it loads, patches and verifies its
 * configuration. Small service classes record their names in shared lists as they start and stop,
 * and the tests compare those lists with the expected order. A typical test registers services
 * through Use, prepares files or preferences, calls Start and then inspects the callback result,
 * the events, the console and Core itself. The fixture clears the shared lists and points the
 * kit's persistent folder at a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kit/halvix/core/AsyncCoreService.h"
#include "kit/halvix/core/ConfigHash.h"
#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/FrameHostService.h"
#include "kit/halvix/core/IPluginsService.h"
#include "kit/halvix/core/NativeProxyUtility.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "platform/core/Engine.h"
#include "platform/crypto/Md5.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace Halvix {
namespace {

// Names in the order services started and stopped. Core creates the instances itself, so they
// report here; SetUp empties both lists for each test.
std::vector<std::string> started;
std::vector<std::string> stopped;

struct IB {
  virtual ~IB() = default;
};
struct IMissing {
  virtual ~IMissing() = default;
};

// Self is incomplete while this base is being defined; Self::Name works because it is used inside
// member functions, which are instantiated later.
template <class Self>
class Recorded : public CoreService {
 protected:
  bool OnInitialize() override {
    started.push_back(Self::Name);
    return true;
  }
  void OnDeinitialize() override { stopped.push_back(Self::Name); }
};

struct SvcA : Recorded<SvcA> {
  static constexpr const char* Name = "Tests.SvcA";
  std::vector<std::type_index> RequiredServices() const override { return {typeid(IB)}; }
};
struct SvcB : Recorded<SvcB>, IB {
  static constexpr const char* Name = "Tests.SvcB";
  std::vector<std::type_index> StartAfter() const override;
};
struct SvcC : Recorded<SvcC> {
  static constexpr const char* Name = "Tests.SvcC";
};
// Defined out of line because typeid needs the complete SvcC, which is declared after SvcB.
std::vector<std::type_index> SvcB::StartAfter() const {
  return {typeid(SvcC)};
}
struct SvcD : Recorded<SvcD> {
  static constexpr const char* Name = "Tests.SvcD";
};
struct SvcB2 : Recorded<SvcB2>, IB {
  static constexpr const char* Name = "Tests.SvcB2";
};
struct SvcNeedsMissing : Recorded<SvcNeedsMissing> {
  static constexpr const char* Name = "Tests.SvcNeedsMissing";
  std::vector<std::type_index> RequiredServices() const override { return {typeid(IMissing), typeid(IB)}; }
};
struct SvcF;
// Half of a cycle: SvcE requires SvcF, and SvcF asks to start after SvcE. One link is a
// requirement, the other an ordering rule, so both kinds must count.
struct SvcE : Recorded<SvcE> {
  static constexpr const char* Name = "Tests.SvcE";
  std::vector<std::type_index> RequiredServices() const override;
};
struct SvcF : Recorded<SvcF> {
  static constexpr const char* Name = "Tests.SvcF";
  std::vector<std::type_index> StartAfter() const override { return {typeid(SvcE)}; }
};
std::vector<std::type_index> SvcE::RequiredServices() const {
  return {typeid(SvcF)};
}
// Starts after SvcD, so that when it fails there is a running service to stop again.
struct SvcFails : CoreService {
  static constexpr const char* Name = "Tests.SvcFails";
  std::vector<std::type_index> StartAfter() const override { return {typeid(SvcD)}; }
  bool OnInitialize() override { return false; }
};

// Throws from its start: a standard exception, or anything else.
struct SvcThrows : CoreService {
  static constexpr const char* Name = "Tests.SvcThrows";
  static inline bool standard = true;
  bool OnInitialize() override {
    if (standard) throw std::runtime_error("boom");
    throw 42;
  }
};

// Finishes its start when the test says so.
struct SvcAsync : AsyncCoreService {
  static constexpr const char* Name = "Tests.SvcAsync";
  // A non-owning pointer to the instance whose start ran last; tests use it to reach the object
  // that Core created.
  static inline SvcAsync* last = nullptr;
  void Finish(bool ok) { OnInitializationFinished(ok); }

 protected:
  void OnInitialize() override { last = this; }
};

struct Plugins : CoreService, IPluginsService {
  static constexpr const char* Name = "Tests.Plugins";
  static inline std::vector<std::string> events;
  void TrackEvent(const std::string& name) override { events.push_back(name); }
};

// Listing an interface in Bases is what lets a service be found by it: Use<SvcB, IB>() makes
// GetService<IB>() succeed.
template <class T, class... Bases>
void Register() {
  TypeBuilder<T>(T::Name).template Implements<IService, Bases...>();
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreTypes::Register();
    TypeBuilder<IB>("Tests.IB");
    TypeBuilder<IMissing>("Tests.IMissing");
    gm::AppFolders::SetPersistent(data_.path());
    gm::PreferenceStore::Close();
    started.clear();
    stopped.clear();
    Plugins::events.clear();
    Core::InitializationSucceeded.Subscribe([this] { events_.push_back("succeeded"); });
    Core::InitializationFailed.Subscribe([this] { events_.push_back("failed"); });
  }
  void TearDown() override {
    // A type removed earlier by Drop is still in this list, so Unregister must accept a name that
    // is already gone.
    for (const auto& name : registered_) TypeRegistry::Unregister(name);
    gm::PreferenceStore::Close();
  }
  template <class T, class... Bases>
  void Use() {
    Register<T, Bases...>();
    registered_.push_back(T::Name);
  }
  template <class T>
  void Drop() {
    TypeRegistry::Unregister(T::Name);
  }
  // Runs Initialize and returns the callback's result (-1: not called yet).
  int Start() {
    // Reset first, so -1 afterwards means the callback has not run; otherwise the bool becomes 0
    // or 1.
    result_ = -1;
    Core::Initialize([this](bool ok) { result_ = ok; });
    return result_;
  }
  // A name that is not in started gives started.size(), so check the size before comparing
  // positions.
  size_t IndexOf(const std::string& name) const {
    return std::find(started.begin(), started.end(), name) - started.begin();
  }

  gm::Engine engine_;
  TempDir data_;
  ConsoleCapture console_;
  std::vector<std::string> registered_;
  std::vector<std::string> events_;
  int result_ = -1;
};

// Registered as A, B, C, D but required to start with C before B and B before A; D may fall
// anywhere. Plain registration order would fail.
TEST_F(CoreTest, ServicesStartAfterWhatTheyDependOn) {
  Use<SvcA>();
  Use<SvcB, IB>();
  Use<SvcC>();
  Use<SvcD>();
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(Core::IsInitialized());
  EXPECT_FALSE(Core::IsInitializing());
  EXPECT_EQ(events_, (std::vector<std::string>{"succeeded"}));
  ASSERT_EQ(started.size(), 4u);
  EXPECT_LT(IndexOf("Tests.SvcC"), IndexOf("Tests.SvcB"));
  EXPECT_LT(IndexOf("Tests.SvcB"), IndexOf("Tests.SvcA"));
  // The kit's own frame host is found like any service.
  auto host = Core::GetService<Utility::IFrameHostService>();
  ASSERT_TRUE(host);
  EXPECT_TRUE(Core::GetService<Utility::FrameHostService>()->IsInitialized());
  EXPECT_TRUE(Core::GetService<IB>());
  EXPECT_FALSE(Core::GetService<IMissing>());
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "Initialize service of type 'Tests.SvcA'"));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "'Tests.SvcA' initialization finished with success."));

  Start();
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "Core is already initialized."));

  // Stopping goes the other way round.
  bool done = false;
  Core::Deinitialize([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(Core::IsInitialized());
  EXPECT_EQ(stopped, (std::vector<std::string>(started.rbegin(), started.rend())));
  Core::Deinitialize();
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                "Cannot start deinitialization process until Core is "
                                "initialized."));
}

TEST_F(CoreTest, DependencyCycleIsReportedAndNothingStarts) {
  Use<SvcE>();
  Use<SvcF>();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"failed"}));
  EXPECT_FALSE(Core::IsInitialized());
  EXPECT_FALSE(Core::IsInitializing());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Error,
                        "Core initialization failed. Cyclic dependency between services found. Details can "
                        "be found in inner exception:\n'Cyclic dependency found on item 'Tests.SvcE''"));
  // Not left initialising: later starts run and report what they find.
  Drop<SvcF>();
  // With SvcF gone there is no cycle, but SvcE's requirement is now unmet, so a different error is
  // reported.
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Services required by 'Tests.SvcE' are not set up"));
  Drop<SvcE>();
  EXPECT_EQ(Start(), 1);
}

// One message reports both problems: IMissing has no implementation, while IB has two and Core
// does not choose between them.
TEST_F(CoreTest, MissingAndRedundantRequiredServicesAreNamed) {
  Use<SvcNeedsMissing>();
  Use<SvcB, IB>();
  Use<SvcB2, IB>();
  Use<SvcC>();
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(Core::Services().empty());  // none of the prepared services is kept
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Error,
                        "Cannot Initialize Core. Services required by 'Tests.SvcNeedsMissing' are not set "
                        "up correctly.\nMissing required services: Tests.IMissing\nRedundant "
                        "implementations found of required service types:\nTests.IB: Tests.SvcB, "
                        "Tests.SvcB2"));
}

// A failed start is rolled back: SvcD, which had started before SvcFails, is stopped, and the kit
// can be started again in the same run.
TEST_F(CoreTest, FailingServiceFailsTheStartUnlessIgnored) {
  Use<SvcD>();
  Use<SvcFails>();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"failed"}));
  EXPECT_FALSE(Core::IsInitializing());
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Error,
                        "Core initialization failed. Service that failed to initialize is 'Tests.SvcFails'"));
  // What had started is stopped again; no instances are left to be found.
  EXPECT_EQ(stopped, (std::vector<std::string>{"Tests.SvcD"}));
  EXPECT_FALSE(Core::GetService<Utility::IFrameHostService>());

  // Core reads this file on the next start. The service is listed by its registered type name, and
  // its failure is then logged as information instead of failing the start.
  data_.Write("Core/config.json",
              R"({"servicesFacade": {"ignoredInitializationFailureTypes": ["Tests.SvcFails"]}})");
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Info, "'Tests.SvcFails' initialization finished with failure."));
  EXPECT_TRUE(Core::IsInitialized());
}

TEST_F(CoreTest, ThrowingServiceFailsTheStartWithWhatItThrew) {
  Use<SvcD>();
  Use<SvcThrows>();
  // A std::exception reports its own text; the thrown int has none, so a fixed phrase is expected.
  // The second pass also shows that a throwing start leaves Core ready for another.
  for (auto [standard, what] : {std::pair{true, "boom"}, std::pair{false, "unknown exception"}}) {
    SCOPED_TRACE(what);
    SvcThrows::standard = standard;
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error,
                                  std::string("Initialize of 'Tests.SvcThrows' threw: ") + what));
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
  }
}

TEST_F(CoreTest, StartWaitsForAsynchronousServices) {
  Use<SvcAsync>();
  Use<SvcD>();
  EXPECT_EQ(Start(), -1);
  EXPECT_TRUE(Core::IsInitializing());
  Start();
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "Core is in process of initialization."));
  ASSERT_NE(SvcAsync::last, nullptr);
  // Reporting from outside completes the whole start, not just this service.
  SvcAsync::last->Finish(true);
  SvcAsync::last->Finish(false);  // a second report changes nothing
  EXPECT_TRUE(Core::IsInitialized());
  EXPECT_TRUE(Core::GetService<SvcAsync>()->IsInitialized());
}

TEST_F(CoreTest, ServiceGuardsWarnOnceAndRaiseNothing) {
  Use<SvcAsync>();
  Use<SvcD>();
  SvcAsync service;
  int will = 0, ok = 0;
  service.WillInitialize.Subscribe([&] { ++will; });
  service.InitializationSucceeded.Subscribe([&] { ++ok; });
  service.Initialize();
  service.Finish(true);
  EXPECT_EQ(will, 1);
  // Cleared so the count below covers the repeated Initialize alone.
  console_.Clear();
  service.Initialize();
  EXPECT_EQ(will, 1);
  EXPECT_EQ(ok, 1);
  ASSERT_EQ(console_.Lines().size(), 1u);
  EXPECT_EQ(console_.Lines()[0].text,
            "Cannot initialize service of type 'Tests.SvcAsync'. It's already initialized.");

  SvcD sync;
  sync.Deinitialize();
  EXPECT_EQ(console_.Lines().back().text,
            "Cannot deinitialize service of type 'Tests.SvcD'. It is not initialized.");
}

TEST_F(CoreTest, CorruptConfigurationFailsCleanlyAndALaterStartWorks) {
  // The last one is valid JSON nested 50,000 levels deep: refused by the depth limit, not a stack overflow.
  const std::string deep = "{\"a\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
  // The first is not JSON; the second and third are valid JSON but not an object, which the root
  // must be.
  for (const std::string& bad :
       {std::string("{ not json"), std::string("[1, 2]"), std::string("\"text\""), deep}) {
    SCOPED_TRACE(bad.substr(0, 20));
    // Emptied for each input, so a message or event from the one before cannot satisfy the checks.
    console_.Clear();
    events_.clear();
    data_.Write("Core/config.json", bad);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"failed"}));
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Corrupted config file. Check config.json."));
  }
  data_.Write("Core/config.json", R"({"diagnostics": {"throwExceptions": "false"}})");
  EXPECT_EQ(Start(), 1);
}

// The stored hash says which configuration a saved patch was made for; the tests write it directly
// to make a patch match or go stale.
void SetPatchHash(const std::string& hash) {
  gm::PreferenceStore::Instance().SetString("Core_PatchedConfigHash", hash);
}

// With a matching hash the patch is merged over the packaged configuration: extra/k is added,
// throwing is turned on, and the logger subtree from the base stays. The patch file remains after
// the start.
TEST_F(CoreTest, PatchForThisConfigurationIsApplied) {
  SetPatchHash(Data::Config::ConfigHash::HashValue());
  data_.Write("lastPatch.json", R"({"diagnostics": {"throwExceptions": "TRUE"}, "extra": {"k": "v"}})");
  Core::SetReadConfigFromDevice(false);
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(Core::Config()->GetProperty("extra/k", ""), "v");
  EXPECT_EQ(Core::Config()->GetProperty("diagnostics/throwExceptions", ""), "TRUE");
  EXPECT_TRUE(Exceptions::ThrowExceptions());
  EXPECT_TRUE(Core::Config()->ContainsPropertyTreeKey("logger"));  // the base is still there
  EXPECT_TRUE(data_.Exists("lastPatch.json"));
}

// The hash belongs to another configuration, so the patch and counter-patch are deleted, the id is
// emptied and the start goes on with the base.
TEST_F(CoreTest, StalePatchIsClearedWithItsCounterPatch) {
  SetPatchHash("0123456789abcdef0123456789abcdef");
  gm::PreferenceStore::Instance().SetString("Core_LastPatchId", "patch-7");
  data_.Write("lastPatch.json", R"({"extra": {"k": "v"}})");
  data_.Write("lastCounterPatch.json", R"({"extra": {"k": "w"}})");
  EXPECT_EQ(Start(), 1);
  EXPECT_FALSE(data_.Exists("lastPatch.json"));
  EXPECT_FALSE(data_.Exists("lastCounterPatch.json"));
  auto& prefs = gm::PreferenceStore::Instance();
  EXPECT_TRUE(prefs.HasKey("Core_PatchedConfigHash"));
  // The key is kept with an empty value; a removed key would have returned "unset".
  EXPECT_EQ(prefs.GetString("Core_PatchedConfigHash", "unset"), "");
  EXPECT_EQ(prefs.GetString("Core_LastPatchId", "unset"), "");
  EXPECT_EQ(Core::Config()->GetProperty("extra/k", "absent"), "absent");
}

TEST_F(CoreTest, CorruptPatchFailsTheStartAndIsDropped) {
  // The second is valid JSON nested 50,000 levels deep: refused by the depth limit, not a stack overflow.
  for (const std::string& bad :
       {std::string("{{{"), "{\"a\": " + std::string(50000, '[') + std::string(50000, ']') + "}"}) {
    // Written on each pass so that the patch counts as current and its text is read, not discarded
    // as stale.
    SetPatchHash(Data::Config::ConfigHash::HashValue());
    data_.Write("lastPatch.json", bad);
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Corrupted config patch."));
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(data_.Exists("lastPatch.json"));
  }
  // The bad file was deleted, so the same failure does not repeat on the next start.
  EXPECT_EQ(Start(), 1);
}

// The digest covers the text that was loaded. A mismatch does not stop the start; it clears
// IsHashValid and tracks one event through the plugins service.
TEST_F(CoreTest, DigestOfTheLoadedTextIsChecked) {
  Use<Plugins, IPluginsService>();
  Core::SetReadConfigFromDevice(false);
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(Core::IsHashValid());
  // Binary mode keeps the bytes as stored; converted line ends would change the digest.
  std::ifstream packaged(gm::AppFolders::Assets() / "Core" / "config.json", std::ios::binary);
  std::stringstream text;
  text << packaged.rdbuf();
  EXPECT_EQ(gm::Md5::HexDigest(text.str()), Data::Config::ConfigHash::HashValue());
  EXPECT_TRUE(Plugins::events.empty());
  // Stopped first, because Initialize on a running Core just warns and would not load the new
  // file.
  Core::Deinitialize();

  Core::SetReadConfigFromDevice(true);
  data_.Write("Core/config.json", R"({"servicesFacade": {}})");
  EXPECT_EQ(Start(), 1);
  EXPECT_FALSE(Core::IsHashValid());
  EXPECT_EQ(Plugins::events, (std::vector<std::string>{"core_config_hash_mismatch"}));
}

// An empty assets folder leaves no configuration to load. Unlike a corrupt one, this is a warning
// and the start succeeds with an empty tree.
TEST_F(CoreTest, MissingPackagedConfigurationWarnsAndStartsEmpty) {
  TempDir assets;
  gm::AppFolders::SetAssets(assets.path());
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "Local config not found"));
  EXPECT_TRUE(Core::Config()->Empty());
}

TEST_F(CoreTest, ShutDownStopsTheKitAndRemovesItsObjects) {
  Use<SvcD>();
  EXPECT_EQ(Start(), 1);
  // Adds an object to the scene; the check after it makes sure the later null means removed, not
  // absent from the start.
  Utility::NativeProxyUtility::GetOrAddNativeProxy<Utility::HostComponent>("Listener");
  ASSERT_NE(gm::SceneObject::Find("NativeProxyParent"), nullptr);
  bool done = false;
  Core::ShutDown(true, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(Core::IsInitialized());
  EXPECT_FALSE(Core::IsShuttingDown());
  EXPECT_TRUE(Core::Services().empty());
  EXPECT_EQ(stopped, (std::vector<std::string>{"Tests.SvcD"}));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "Deinitialize service of type 'Tests.SvcD'"));
  EXPECT_EQ(gm::SceneObject::Find("NativeProxyParent"), nullptr);
  EXPECT_EQ(Start(), 1);  // and it can start again
}

// Core's state is static, so it would survive into the next run unless a new engine resets it. The
// inner engine begins while engine_ still exists.
TEST_F(CoreTest, EveryEngineRunStartsWithTheKitStopped) {
  EXPECT_EQ(Start(), 1);
  {
    gm::Engine next;
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_TRUE(Core::Services().empty());
  }
}

}  // namespace
}  // namespace Halvix
