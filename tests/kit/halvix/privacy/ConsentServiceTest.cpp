// The consent service's rules with views and storages of the test's own, configured by class name.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/halvix/privacy/ConsentPriority.h"
#include "kit/halvix/privacy/ConsentService.h"
#include "kit/halvix/privacy/ConsentStatusController.h"
#include "kit/halvix/privacy/ConsentStatusDataUtility.h"
#include "kit/halvix/privacy/DataServiceConsentStatusData.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "kit/halvix/privacy/IDataService.h"
#include "kit/halvix/privacy/PreferencesConsentStatusData.h"
#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/KitRun.h"

namespace Halvix::Privacy {
namespace {

using gm::testing::KitRun;

// What the test views do when shown.
enum class Answer { GrantAll, Unchanged, Fail };
// One call of a view's Show: the view's registered name and the states it was handed, before it
// answered.
struct Shown {
  std::string view;
  std::vector<ConsentState> states;
};
// Global because the kit creates the views from their class names and the tests hold no pointer to
// them. It has to be cleared between tests and between cases.
std::vector<Shown> shown;

// Types is a bit mask: 1 privacy policy, 2 analytics, 4 profiling, 8 advertising identifier, 16
// over 16. So 3 means the first two. Each pair of arguments is a class of its own, which lets it
// be registered under its own name.
template <int Types, Answer A>
struct FakeView : IConsentView {
  // A static of a template exists once for each instantiation, so every fake view has its own
  // name, set by RegisterView.
  static inline std::string name;
  ConsentType SupportedConsentTypes() const override { return static_cast<ConsentType>(Types); }
  gm::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
    // Recorded before the answer is worked out, so the list holds what the service passed in, and
    // a view that fails still counts as shown.
    shown.push_back({name, states});
    if (A == Answer::Fail)
      return gm::Task<ConsentViewResult>::FromResult(ConsentViewResult(std::string("boom")));
    if (A == Answer::GrantAll)
      for (auto& s : states) s = ConsentState(s.Type(), ConsentStatus::Granted);
    return gm::Task<ConsentViewResult>::FromResult(ConsentViewResult(std::move(states)));
  }
};
using PpView = FakeView<3, Answer::GrantAll>;          // privacy policy and analytics
using AdView = FakeView<8, Answer::Unchanged>;         // the advertising identifier
using FailingView = FakeView<16, Answer::Fail>;        // over 16, and it fails
using NarrowView = FakeView<1, Answer::GrantAll>;      // privacy policy only
using UnchangedView = FakeView<3, Answer::Unchanged>;  // gives back what it got

// The preference storage, counting its saves.
struct CountingStorage : PreferencesConsentStatusData {
  // Static because the storage is created by the kit from its type name, out of the test's reach.
  static inline int saves = 0;
  gm::Task<bool> SaveConsentStatuses() override {
    ++saves;
    return PreferencesConsentStatusData::SaveConsentStatuses();
  }
};

template <class V>
void RegisterView(const char* name) {
  // The name given here must match the consentViewTypeName in the test's configuration, since that
  // text is how the kit finds the class.
  V::name = name;
  TypeBuilder<V>(name).template Implements<IConsentView>();
}

// The packaged configuration (its logger shows every line) with the consent node of the test.
std::string Config(const std::string& views) {
  std::ifstream in(std::string(GM_ASSETS_DIR) + "/Core/config.json");
  std::stringstream text;
  text << in.rdbuf();
  gm::Json config = gm::Json::parse(text.str());
  // The assignment replaces the whole consent node and leaves the rest of the packaged file as it
  // is. The argument is the inside of a JSON array: entries from View joined by commas, or empty
  // text for no views.
  config["consent"] = gm::Json::parse(R"({"consentTypeViewConfigurations": [)" + views +
                                      R"(], "consentStatusDataTypeName": "Tests.CountingStorage"})");
  return config.dump();
}
// Makes one array entry. View(3, "Tests.PpView") asks for mask 3 through that view, with the
// automatic ask off.
std::string View(int type, const char* name, bool automatic = false) {
  return R"({"consentType": )" + std::to_string(type) + R"(, "consentViewTypeName": ")" + name +
         R"(", "askForConsentAutomatically": )" + (automatic ? "true" : "false") + "}";
}

// Members are destroyed in reverse order, so run_ ends before the console capture and the folder
// it uses go away.
class ConsentServiceTest : public ::testing::Test {
 protected:
  // The list of shown views and the save counter are static and outlive a test, so they are reset
  // here. The types are registered before any configuration that names them is loaded.
  void SetUp() override {
    shown.clear();
    RegisterView<PpView>("Tests.PpView");
    RegisterView<AdView>("Tests.AdView");
    RegisterView<FailingView>("Tests.FailingView");
    RegisterView<NarrowView>("Tests.NarrowView");
    RegisterView<UnchangedView>("Tests.UnchangedView");
    TypeBuilder<CountingStorage>("Tests.CountingStorage").Implements<IConsentStatusData>();
    CountingStorage::saves = 0;
  }
  // Starts the kit with config and waits for the advertising identifier (and any automatic ask).
  std::shared_ptr<ConsentService> Start(const std::string& config) {
    run_ = std::make_unique<KitRun>(data_.path(), config);
    EXPECT_TRUE(run_->Start());
    auto service = Core::GetService<ConsentService>();
    // Subscribed after Start but before the frames below, which is when the device's status comes
    // in. That is why it leads the recorded changes in the tests.
    service->ConsentStatusChanged.Subscribe([this](ConsentType t, ConsentStatus s) {
      changes_.push_back({t, s});
    });
    // Passes at once when there is no automatic ask. Otherwise it steps frames until the ask is
    // done, for two seconds at most.
    run_->StepUntil([&] { return !service->AutomaticAsk().Valid() || service->AutomaticAsk().IsCompleted(); },
                    2);
    return service;
  }
  // The task may need frames to finish, so they are stepped here before the result is read.
  ConsentViewResult Ask(ConsentService& service, ConsentType type) {
    auto task = service.AskForConsentAsync(type);
    EXPECT_TRUE(run_->StepUntil([&] { return task.IsCompleted(); }, 2));
    return task.Result();
  }

  TempDir data_;
  ConsoleCapture console_;
  std::unique_ptr<KitRun> run_;
  std::vector<ConsentState> changes_;
};

TEST_F(ConsentServiceTest, ViewsAreAskedInPriorityOrderWhateverTheConfigurationOrder) {
  // Types 2 and 1 name the same view and are merged into one entry with mask 3. The entry for 8 is
  // listed first but comes after it, and the unknown class is left out with an error, which makes
  // two views out of four entries.
  auto service = Start(Config(View(8, "Tests.AdView") + "," + View(2, "Tests.PpView") + "," +
                              View(1, "Tests.PpView") + "," + View(16, "Tests.Missing")));
  ASSERT_EQ(service->ConsentViewsInfo().size(), 2u);
  EXPECT_EQ(service->ConsentViewsInfo()[0].consentType, ConsentType::PrivacyPolicy | ConsentType::Analytics);
  EXPECT_EQ(service->ConsentViewsInfo()[1].consentType, ConsentType::AdvertisingIdentifier);
  // 11 is 1 + 2 + 8. The 16 is missing because its view could not be made.
  EXPECT_EQ(service->SupportedConsentTypes(), static_cast<ConsentType>(11));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "consent view type 'Tests.Missing' not found"));
  // Asking for analytics alone shows its view with both of its types, and both answers count.
  ConsentViewResult r = Ask(*service, ConsentType::Analytics | ConsentType::AdvertisingIdentifier);
  ASSERT_TRUE(r.IsSuccess());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].view, "Tests.PpView");
  EXPECT_EQ(shown[0].states, (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                                                        {ConsentType::Analytics, ConsentStatus::Unknown}}));
  EXPECT_EQ(shown[1].view, "Tests.AdView");
  // The first change is the device's status from start-up. The ask adds the two grants, while
  // AdView hands back its state unchanged and so causes no event.
  EXPECT_EQ(changes_, (std::vector<ConsentState>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted},
                                                 {ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                 {ConsentType::Analytics, ConsentStatus::Granted}}));
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_Analytics"), 1);
  // Two states come from PpView and one from AdView, joined in a single result.
  EXPECT_EQ(r.ConsentsStates().size(), 3u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "for type PrivacyPolicy, Analytics using view PpView."));
  // The changes are saved once.
  EXPECT_EQ(CountingStorage::saves, 1);
  // Stopped, the service asks through no view and re-announces no device change.
  Core::Deinitialize();
  // The test's shared pointer keeps the service alive after the kit has stopped, so it can still
  // be questioned.
  EXPECT_TRUE(service->ConsentViewsInfo().empty());
  EXPECT_EQ(service->SupportedConsentTypes(), ConsentType::None);
  changes_.clear();
  // Raises the device's event by hand. A service still subscribed to it would add an entry to
  // changes_.
  Core::GetService<AdvertisingId::IAdvertisingIdService>()->ConsentStatusChanged.Raise(ConsentStatus::Denied);
  EXPECT_TRUE(changes_.empty());
}

TEST_F(ConsentServiceTest, AsksThatFailLeaveEveryStatusAsItWas) {
  // views is the configuration text, ask the mask to request, error the expected message or null
  // for success, and shows how often any view's Show should have run.
  struct Case {
    const char* name;
    std::string views;
    ConsentType ask;
    const char* error;
    size_t shows;
  };
  // Zero shows means the ask is refused before a view appears: no view covers profiling, or mask 3
  // is configured for a view that supports just 1. In the second case PpView has already granted
  // its types when the next view fails, and those grants must be dropped.
  const std::vector<Case> cases = {
      {"no view for the type", View(3, "Tests.PpView"), ConsentType::Profiling,
       "Unable to ask for consent. Unsupported consent type.", 0},
      {"a later view fails", View(3, "Tests.PpView") + "," + View(16, "Tests.FailingView"),
       ConsentType::PrivacyPolicy | ConsentType::Over16YearsOld, "boom", 2},
      {"the view cannot ask for its types", View(3, "Tests.NarrowView"), ConsentType::PrivacyPolicy,
       "Configuration error. Invalid consent type for view.", 0},
      {"the view gives back what it got", View(3, "Tests.UnchangedView"), ConsentType::PrivacyPolicy, nullptr,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    changes_.clear();
    CountingStorage::saves = 0;
    TempDir data;
    // The old run is ended first. Assigning straight away would build the new run while the old
    // one still existed.
    run_.reset();
    run_ = std::make_unique<KitRun>(data.path(), Config(c.views));
    ASSERT_TRUE(run_->Start());
    auto service = Core::GetService<ConsentService>();
    service->ConsentStatusChanged.Subscribe([this](ConsentType t, ConsentStatus s) {
      // The device reports its status in every run, whatever was asked, so it is filtered out
      // here.
      if (t != ConsentType::AdvertisingIdentifier) changes_.push_back({t, s});
    });
    // Drops the start-up lines, so the check for "status changed" below looks at the ask alone.
    console_.Clear();
    ConsentViewResult r = Ask(*service, c.ask);
    EXPECT_EQ(r.IsSuccess(), c.error == nullptr);
    if (c.error) {
      // Error is optional. The fallback makes a missing error fail the comparison instead of
      // reading an empty value.
      EXPECT_EQ(r.Error().value_or(""), c.error);
    }
    EXPECT_EQ(shown.size(), c.shows);
    EXPECT_TRUE(changes_.empty());
    EXPECT_FALSE(console_.Contains(gm::LogLevel::Info, "status changed"));
    // No change means nothing to save, which holds for the successful ask with unchanged answers
    // as well as for the failures.
    EXPECT_EQ(CountingStorage::saves, 0);
    for (ConsentType t : {ConsentType::PrivacyPolicy, ConsentType::Analytics})
      EXPECT_EQ(service->GetConsentStatus(t), ConsentStatus::Unknown);
    EXPECT_FALSE(gm::PreferenceStore::Instance().HasKey("consent_status_PrivacyPolicy"));
  }
}

TEST_F(ConsentServiceTest, ReadsAndWritesByTypeAndNoneByMask) {
  auto service = Start(Config(View(3, "Tests.PpView")));
  // A read needs exactly one type. All, None and a pair of types each give Unknown and a warning,
  // even though the pair is valid for writing.
  for (ConsentType mask :
       {ConsentType::All, ConsentType::None, ConsentType::PrivacyPolicy | ConsentType::Analytics}) {
    console_.Clear();
    EXPECT_EQ(service->GetConsentStatus(mask), ConsentStatus::Unknown);
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                  "does not support 'consentType' parameter in form of bitmask"));
  }
  // A write takes the mask apart and sets each type in it, so both can be read back on their own
  // while profiling is untouched.
  service->SetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Denied);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Denied);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown);
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_Analytics"), 2);
  // Setting a status directly raises no change event. What was recorded is the device's own status
  // from start-up.
  for (const auto& c : changes_) EXPECT_EQ(c.Type(), ConsentType::AdvertisingIdentifier);
  // The advertising-identifier consent is written, yet read from the device.
  service->SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
  // The 2 is the stored form of Denied. The read below still gives Granted because it goes to the
  // device and not to the preferences.
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_AdvertisingIdentifier"), 2);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Granted);
}

TEST_F(ConsentServiceTest, TheAutomaticAskSkipsTypesAlreadyKnown) {
  for (bool known : {false, true}) {
    SCOPED_TRACE(known);
    shown.clear();
    TempDir data;
    if (known) {
      // The answers must be in the folder before the kit starts. Closing the store after changing
      // the folder makes the next Instance call open it there.
      gm::AppFolders::SetPersistent(data.path());
      gm::PreferenceStore::Close();
      // One answer is a denial and the other a grant. Both count as known, so neither is asked
      // about again.
      gm::PreferenceStore::Instance().SetInt("consent_status_PrivacyPolicy", 2);
      gm::PreferenceStore::Instance().SetInt("consent_status_Analytics", 1);
    }
    run_.reset();
    run_ = std::make_unique<KitRun>(data.path(),
                                    Config(View(3, "Tests.PpView", true) + "," + View(8, "Tests.AdView")));
    ASSERT_TRUE(run_->Start());
    auto service = Core::GetService<ConsentService>();
    ASSERT_TRUE(run_->StepUntil([&] { return service->AutomaticAsk().IsCompleted(); }, 2));
    // AdView is not marked for the automatic ask, so with nothing known PpView is the one view
    // shown, and with both answers stored there is none.
    ASSERT_EQ(shown.size(), known ? 0u : 1u);
    if (!known) {
      EXPECT_EQ(shown[0].view, "Tests.PpView");
    }
  }
}

TEST_F(ConsentServiceTest, WithoutItsConfigurationTheServiceAnswersNeutrally) {
  // This configuration has no consent node at all.
  auto service = Start(R"({"servicesFacade": {}})");
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "'ConsentConfigNode' is not set up."));
  EXPECT_FALSE(service->IsConfigured());
  EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
  // Accepted without failing but without effect: the next read is still Unknown, and no key is
  // written to the preferences.
  service->SetConsentStatus(ConsentType::All, ConsentStatus::Granted);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
  EXPECT_EQ(Ask(*service, ConsentType::PrivacyPolicy).Error().value_or(""),
            "Unable to ask for consent. Unsupported consent type.");
  auto management = service->OpenConsentManagementAsync();
  // The error is ready at once, with no frame stepped in between.
  ASSERT_TRUE(management.IsCompleted());
  EXPECT_EQ(management.Result().Error().value_or(""), "Configuration consent view is not configured.");
  EXPECT_FALSE(gm::PreferenceStore::Instance().HasKey("consent_status_Analytics"));
}

TEST(ConsentValues, NamesKeysAndResults) {
  // Masks print their members in bit order: 20 is 4 + 16, so profiling and over 16. The full mask
  // 31 has a name of its own, and a value outside the known bits, such as 64, prints as its
  // number.
  const std::vector<std::pair<int, const char*>> names = {{0, "None"},
                                                          {1, "PrivacyPolicy"},
                                                          {3, "PrivacyPolicy, Analytics"},
                                                          {8, "AdvertisingIdentifier"},
                                                          {20, "Profiling, Over16YearsOld"},
                                                          {31, "All"},
                                                          {64, "64"}};
  for (const auto& [value, name] : names) EXPECT_EQ(ToString(static_cast<ConsentType>(value)), name);
  EXPECT_EQ(ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::Over16YearsOld),
            "consent_status_Over16YearsOld");
  // Priority: the advertising identifier after over-16; a mask takes its first member's place.
  const std::vector<std::pair<int, int32_t>> priority = {{1, 0}, {2, 1},  {4, 2},        {16, 3},
                                                         {8, 4}, {24, 3}, {0, INT32_MAX}};
  // 24 is 8 + 16, whose places are 4 and 3. The earlier one counts, so the index is 3. A mask with
  // no member gets INT32_MAX and so sorts behind every real type.
  for (const auto& [mask, index] : priority)
    EXPECT_EQ(ConsentPriority::IndexOf(static_cast<ConsentType>(mask)), index);
  // A result made from an empty error text is a success with no states.
  ConsentViewResult empty{std::string()};
  EXPECT_TRUE(empty.IsSuccess());
  EXPECT_FALSE(empty.HasStateList());
  EXPECT_TRUE(empty.ConsentsStates().empty());
}

TEST(ConsentStorage, StoredValuesOutsideTheStatusesReadAsUnknown) {
  TempDir data;
  gm::Engine engine;
  ConsoleCapture console;
  // The order matters: with the folder set first, the store closed here is opened again in the
  // test's own folder.
  gm::AppFolders::SetPersistent(data.path());
  gm::PreferenceStore::Close();
  PreferencesConsentStatusData storage;
  const std::vector<std::pair<int, ConsentStatus>> cases = {
      {0, ConsentStatus::Unknown}, {1, ConsentStatus::Granted},  {2, ConsentStatus::Denied},
      {3, ConsentStatus::Unknown}, {-1, ConsentStatus::Unknown}, {99, ConsentStatus::Unknown}};
  for (const auto& [stored, status] : cases) {
    // Cleared on each pass because the warnings are counted for one stored value at a time.
    console.Clear();
    gm::PreferenceStore::Instance().SetInt("consent_status_Profiling", stored);
    // 0, 1 and 2 map to Unknown, Granted and Denied. 3, -1 and 99 fall back to Unknown, so damaged
    // data can never read as a grant.
    EXPECT_EQ(storage.GetConsentStatus(ConsentType::Profiling), status) << stored;
    // Only a value that is no status is reported.
    EXPECT_EQ(console.Count(gm::LogLevel::Warning), stored < 0 || stored > 2 ? 1u : 0u) << stored;
  }
  storage.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_Analytics"), 1);
  // Closes the store while its temporary folder still exists, as the folder is removed when the
  // test returns.
  gm::PreferenceStore::Close();
}

TEST(ConsentStorage, AStorageThatCannotBeMadeReadsUnknownAndSavesFalse) {
  gm::Engine engine;
  ConsoleCapture console;
  // No type is registered under this name, so the controller has to work without a storage.
  ConsentStatusController controller("Tests.NoSuchStorage");
  EXPECT_TRUE(console.Contains(gm::LogLevel::Error, "could not create instance of 'Tests.NoSuchStorage'"));
  EXPECT_FALSE(controller.HasStorage());
  // With no storage to hold it, the grant is lost and the read below stays Unknown.
  controller.SetConsentStatus(ConsentType::PrivacyPolicy, ConsentStatus::Granted);
  EXPECT_EQ(controller.GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
  // Both tasks are complete without a frame being stepped, so code waiting on a save or on
  // initialisation does not hang when the storage is missing.
  auto saved = controller.SaveConsentStatuses();
  ASSERT_TRUE(saved.IsCompleted());
  EXPECT_FALSE(saved.Result());
  EXPECT_TRUE(controller.WaitForInitialization().IsCompleted());
}

// The maker's data module as far as the storage uses it; its container starts uninitialised.
struct FakeDataService : CoreService, Data::IDataService {
  static constexpr const char* Name = "Tests.FakeDataService";
  std::string DefaultLocalContainerKey() const override { return "local"; }
  // Ready counts for the local container alone. Other keys stay uninitialised whatever the flag
  // says.
  bool IsContainerInitialized(const std::string& key) const override { return key == "local" && ready; }
  std::shared_ptr<SmartProperty<int32_t>> GetProperty(const std::string& key, int32_t def,
                                                      const std::string&) override {
    // The first request creates the property with its default. Later ones get the same shared
    // object, so their default is ignored and a written value is seen by the next read.
    auto& p = values[key];
    if (!p) p = std::make_shared<SmartProperty<int32_t>>(def);
    return p;
  }
  void Save(const std::string& key, std::function<void(const std::string&, bool)> done) override {
    // Reports success at once, for whichever container is named.
    done(key, true);
  }
  bool ready = false;
  std::map<std::string, std::shared_ptr<SmartProperty<int32_t>>> values;
};

TEST(ConsentStorage, OverlappingWaitsForTheDataContainerAllCompleteWithOneSubscription) {
  TempDir data;
  // Empty text gives a configuration with no views. The fake data service is registered before
  // Start, so that the kit can create it.
  KitRun run(data.path(), Config(""));
  TypeBuilder<FakeDataService>(FakeDataService::Name).Implements<IService, CoreService, Data::IDataService>();
  ASSERT_TRUE(run.Start());
  auto module = Core::GetService<FakeDataService>();
  ASSERT_TRUE(module);
  DataServiceConsentStatusData storage;
  // The container is not ready yet, so both waits stay open, and the second joins the subscription
  // made by the first.
  auto first = storage.WaitForInitialization();
  auto second = storage.WaitForInitialization();
  EXPECT_EQ(module->ContainerInitializationSucceeded.Count(), 1u);
  // An event for another container must finish neither wait.
  module->ContainerInitializationSucceeded.Raise("other");
  EXPECT_FALSE(first.IsCompleted() || second.IsCompleted());
  // The flag is set before the event is raised, so that asking the container and hearing from it
  // give the same answer.
  module->ready = true;
  module->ContainerInitializationSucceeded.Raise("local");
  EXPECT_TRUE(first.IsCompleted());
  EXPECT_TRUE(second.IsCompleted());
  // The subscription is given up once the waits are done, leaving nothing in the module that
  // points at the storage.
  EXPECT_EQ(module->ContainerInitializationSucceeded.Count(), 0u);
  // Reads and writes go to the container under the same keys; a status never written is unknown.
  EXPECT_EQ(storage.GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown);
  storage.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
  // 2 is the stored form of Denied, the same number the preference storage uses.
  EXPECT_EQ(module->values.at("consent_status_Analytics")->Value(), 2);
  EXPECT_EQ(storage.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
  // With the container ready, a new wait is complete from the start and needs no event.
  EXPECT_TRUE(storage.WaitForInitialization().IsCompleted());
}

}  // namespace
}  // namespace Halvix::Privacy
