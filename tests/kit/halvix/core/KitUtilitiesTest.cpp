/*
 * Checks small helpers of the kit's core one by one: named proxy objects, keyed time measurements,
 * cached application paths, class lookup by name, and the automatic start of the core. Tests that
 * need a running platform build their own engine, and a second engine in the same test stands for
 * a new run. The type registry is not tied to an engine, so the test that adds a class also
 * removes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/halvix/core/Application.h"
#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/FrameHostService.h"
#include "kit/halvix/core/ILoggerOutput.h"
#include "kit/halvix/core/NativeProxyUtility.h"
#include "kit/halvix/core/Performance.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/core/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"
#include "platform/scene/Scene.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace Halvix {
namespace {

// Two component types with nothing but their type to tell them apart, used to show that a lookup
// needs both name and type to match.
class Receiver : public gm::Component {};
class OtherReceiver : public gm::Component {};

TEST(NativeProxyUtilityTest, ProxiesLiveUnderOneKeptParent) {
  gm::Engine engine;
  using Utility::NativeProxyUtility;
  // A plain Get does not create: it gives null until GetOrAdd has made the object, which later
  // calls then return.
  EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("Listener"), nullptr);
  Receiver* r = NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Listener");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Listener"), r);
  EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("Listener"), r);
  EXPECT_EQ(NativeProxyUtility::GetNativeProxy<OtherReceiver>("Listener"), nullptr);
  // Native code finds it by name.
  EXPECT_EQ(gm::SceneObject::Find("Listener"), &r->sceneObject());
  gm::SceneObject* parent = r->sceneObject().Parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Name(), "NativeProxyParent");
  EXPECT_EQ(parent->sceneHandle(), gm::Scene::kKeptHandle);
  EXPECT_EQ(NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Second")->sceneObject().Parent(), parent);

  // The removal is visible to the next lookup without a step, and the name can then be used again.
  NativeProxyUtility::RemoveNativeProxy("Listener");
  EXPECT_EQ(NativeProxyUtility::GetNativeProxy<Receiver>("Listener"), nullptr);
  EXPECT_NE(NativeProxyUtility::GetOrAddNativeProxy<Receiver>("Listener"), nullptr);
  NativeProxyUtility::RemoveAll();
  EXPECT_EQ(gm::SceneObject::Find("NativeProxyParent"), nullptr);
}

TEST(PerformanceTest, MeasuresOncePerKey) {
  gm::Engine engine;
  ConsoleCapture console;
  using Diagnostics::Performance;
  Performance::EndExecution("never");
  EXPECT_EQ(console.Lines().back().text, "The key never already not being currently measured. ignoring");
  Performance::StartExecution("load");
  // The repeated start is ignored, so a single end closes the measurement and leaves no registered
  // key.
  Performance::StartExecution("load");
  EXPECT_EQ(console.Lines().back().text, "The key load already is measured. ignoring");
  Performance::EndExecution("load");
  const std::string line = console.Lines().back().text;
  // The measured time varies from run to run, so only the fixed parts of the line are compared.
  EXPECT_TRUE(line.starts_with("Execution of load ended. Measured time: ")) << line;
  EXPECT_NE(line.find(" 60FPS frames"), std::string::npos);
  EXPECT_TRUE(Performance::RegisteredExecutions().empty());
}

TEST(ApplicationTest, PathsFollowTheFoldersOfTheRun) {
  gm::Engine engine;
  TempDir data;
  gm::AppFolders::SetPersistent(data.path());
  // Takes the paths over from the folders, so the persistent folder has to be set before it.
  Application::CacheRuntimeValues();
  EXPECT_EQ(Application::PersistentDataPath(), data.path().string());
  EXPECT_EQ(Application::StreamingAssetsPath(), gm::AppFolders::Assets().string());
  EXPECT_TRUE(Application::IsBatchMode());
  {
    gm::Engine next;  // set before anything was read: the value set stays
    Application::SetIsBatchMode(false);
    EXPECT_FALSE(Application::IsBatchMode());
  }
}

TEST(ReflectionUtilityTest, FindsKitClassesByName) {
  CoreTypes::Register();
  using Utility::ReflectionUtility;
  auto* host = ReflectionUtility::TryGetType("Halvix.Utility.FrameHostService");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Implements<IService>());
  EXPECT_EQ(ReflectionUtility::NameOf(typeid(Utility::FrameHostService)), "Halvix.Utility.FrameHostService");
  EXPECT_TRUE(ReflectionUtility::CreateInstance<FilteredLogger::ILoggerOutput>(
      "Halvix.FilteredLogger.ConsoleOutput"));
  // The same class was created just above; as it is not an IService, the result here is empty.
  EXPECT_FALSE(ReflectionUtility::CreateInstance<IService>("Halvix.FilteredLogger.ConsoleOutput"));
  EXPECT_FALSE(ReflectionUtility::CreateInstance<IService>("Halvix.CoreService"));  // abstract
  auto services = ReflectionUtility::GetInheritingTypes<IService>();
  EXPECT_NE(std::find(services.begin(), services.end(), host), services.end());
  // A renamed class is found by its former name too, and only by its names.
  struct Renamed {};
  TypeBuilder<Renamed>("Tests.Renamed").FormerName("Tests.OldName");
  EXPECT_EQ(TypeRegistry::Find("Tests.OldName"), TypeRegistry::Find("Tests.Renamed"));
  EXPECT_NE(TypeRegistry::Find("Tests.OldName"), nullptr);
  EXPECT_EQ(TypeRegistry::Find("Tests.OtherName"), nullptr);
  // The registry outlasts the test, so the entry is taken out again under its current name.
  TypeRegistry::Unregister("Tests.Renamed");
}

TEST(CoreOnLoadTest, StartsWhenThePackagedConfigurationSaysSo) {
  gm::Engine engine;
  TempDir data;
  gm::AppFolders::SetPersistent(data.path());
  Core::InitializeOnLoad();  // the packaged configuration has initializeCoreAutomatically set
  EXPECT_TRUE(Core::IsInitialized());

  gm::Engine next;
  TempDir assets;
  // The file must be in place and its folder set before InitializeOnLoad. The core that started
  // under the first engine does not count here: in the new run it is reported as not initialized.
  assets.Write("Core/config.json", R"({"servicesFacade": {"initializeCoreAutomatically": false}})");
  gm::AppFolders::SetAssets(assets.path());
  gm::AppFolders::SetPersistent(data.path());
  Core::InitializeOnLoad();
  EXPECT_FALSE(Core::IsInitialized());
}

}  // namespace
}  // namespace Halvix
