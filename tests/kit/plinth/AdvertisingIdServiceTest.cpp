// The advertising-identifier service over a native whose answers the test gives, from a thread of its own as
// the device does.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/AdvertisingIdService.h"
#include "kit/plinth/AndroidAdvertisingIdService.h"
#include "kit/plinth/IDFAController.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/natives/AdvertisingIdNative.h"
#include "platform/android/natives/Natives.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "support/KitRun.h"

namespace Halvix::AdvertisingId {
namespace {

using gm::android::JavaArgs;
using gm::android::JavaClass;
using gm::android::JavaProxy;
using gm::android::JavaResult;
using Privacy::ConsentStatus;

// Consent answered already, so no dialog; the native's answers come from the test.
constexpr const char* kConfig = R"({"consent": {"consentTypeViewConfigurations": [],
  "consentStatusDataTypeName": "Halvix.Privacy.PreferencesConsentStatusData"}})";

class AdvertisingIdServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = std::make_unique<gm::testing::KitRun>(data_.path(), kConfig);
    // After the kit types are registered: the test's native replaces the desktop one.
    gm::android::Natives::Install();
    JavaClass::Define(AndroidAdvertisingIdService::NativeClass, "fetchAdvertisingIdInfo",
                      [this](const JavaArgs& a) {
                        listeners_.push_back(std::get<std::shared_ptr<JavaProxy>>(a[0]));
                        return JavaResult::Ok();
                      });
    ASSERT_TRUE(run_->Start());
    service_ = Core::GetService<AdvertisingIdService>();
    ASSERT_TRUE(service_);
    run_->Frames(2);
    // The consent service asked at start; that request ends unanswerable, so the tests start afresh.
    ASSERT_EQ(listeners_.size(), 1u);
    Answer(0, false, "", "not ready");
    listeners_.clear();
    service_->ConsentStatusChanged.Subscribe([this](ConsentStatus s) {
      changes_.push_back(s);
      onMain_ = onMain_ && gm::MainThreadQueue::IsMainThread();
    });
  }
  // The test's stand-in captures this fixture: put the desktop native back for the tests that follow.
  void TearDown() override { gm::android::AdvertisingIdNative::Register(); }
  // The device answers on a thread of its own; the service takes it on the main thread.
  void Answer(size_t listener, bool limited, const std::string& id, const std::string& error) {
    std::thread([&] {
      listeners_[listener]->Invoke("AdvertisingIdInfoReceived", {limited, id, error});
    }).join();
    run_->Frames(2);
  }

  TempDir data_;
  ConsoleCapture console_;
  std::unique_ptr<gm::testing::KitRun> run_;
  std::shared_ptr<AdvertisingIdService> service_;
  std::vector<std::shared_ptr<JavaProxy>> listeners_;
  std::vector<ConsentStatus> changes_;
  bool onMain_ = true;
};

TEST_F(AdvertisingIdServiceTest, ConcurrentCallersShareOneRequestAndSeeTheCacheFilledFirst) {
  EXPECT_EQ(service_->GetCachedConsentStatus(), ConsentStatus::Unknown);
  auto first = service_->GetAdvertisingIdInfoAsync();
  auto second = service_->GetAdvertisingIdInfoAsync();
  ASSERT_EQ(listeners_.size(), 1u);
  // Whoever resumes on the answer already finds it cached, on the main thread.
  ConsentStatus seenInContinuation = ConsentStatus::Unknown;
  bool continuationOnMain = false;
  first.Then([&](const auto&) {
    seenInContinuation = service_->GetCachedConsentStatus();
    continuationOnMain = gm::MainThreadQueue::IsMainThread();
  });
  Answer(0, false, "0f8fad5b-d9cb-469f-a165-70867728950e", "");
  ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
  EXPECT_EQ(first.Result().Id, second.Result().Id);
  EXPECT_TRUE(first.Result().IsSupported);
  EXPECT_EQ(first.Result().ConsentStatus, ConsentStatus::Granted);
  EXPECT_EQ(seenInContinuation, ConsentStatus::Granted);
  EXPECT_TRUE(continuationOnMain);
  EXPECT_EQ(changes_, (std::vector<ConsentStatus>{ConsentStatus::Granted}));
  EXPECT_TRUE(onMain_);
  // The identifier never reaches the log.
  for (const auto& line : console_.Lines())
    EXPECT_EQ(line.text.find("0f8fad5b"), std::string::npos) << line.text;
}

TEST_F(AdvertisingIdServiceTest, OnlyAChangeOfTheTrackingLimitIsAnnouncedAndCached) {
  struct Step {
    bool limited;
    const char* id;
    std::vector<ConsentStatus> changes;
    const char* cachedId;
  };
  const std::vector<Step> steps = {
      {false,
       "11111111-1111-4111-8111-111111111111",
       {ConsentStatus::Granted},
       "11111111-1111-4111-8111-111111111111"},
      // Same status: no event, the first identifier stays cached.
      {false,
       "22222222-2222-4222-8222-222222222222",
       {ConsentStatus::Granted},
       "11111111-1111-4111-8111-111111111111"},
      {true,
       "33333333-3333-4333-8333-333333333333",
       {ConsentStatus::Granted, ConsentStatus::Denied},
       "33333333-3333-4333-8333-333333333333"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    auto answer = service_->GetAdvertisingIdInfoAsync();
    ASSERT_EQ(listeners_.size(), i + 1) << "a new request after each answer";
    Answer(i, steps[i].limited, steps[i].id, "");
    ASSERT_TRUE(answer.IsCompleted());
    EXPECT_EQ(answer.Result().Id, steps[i].id);
    EXPECT_EQ(changes_, steps[i].changes);
    ASSERT_TRUE(service_->CachedInfo());
    EXPECT_EQ(service_->CachedInfo()->Id, steps[i].cachedId);
  }
}

TEST_F(AdvertisingIdServiceTest, AnAnswerWithAnErrorMeansNotSupportedAndUnknown) {
  auto answer = service_->GetAdvertisingIdInfoAsync();
  Answer(0, false, "", "Google Play services not available");
  ASSERT_TRUE(answer.IsCompleted());
  EXPECT_FALSE(answer.Result().IsSupported);
  EXPECT_EQ(answer.Result().ConsentStatus, ConsentStatus::Unknown);
  EXPECT_EQ(service_->GetCachedConsentStatus(), ConsentStatus::Unknown);
  EXPECT_TRUE(changes_.empty());
}

TEST_F(AdvertisingIdServiceTest, TheGamesRequestFollowsTheRemoteSwitch) {
  // Without remote values "IDFA_DISABLED" is false: the request is made and remembered.
  gm::SceneObject* o = gm::SceneObject::Create("IDFA");
  auto* controller = o->AddComponent<Tarnwick::IDFAController>();
  auto asked = controller->Initialize();
  ASSERT_TRUE(asked.Valid());
  ASSERT_TRUE(run_->StepUntil([&] { return asked.IsCompleted(); }, 2));
  EXPECT_TRUE(controller->shown());
  EXPECT_EQ(gm::PreferenceStore::Instance().GetString(Tarnwick::IDFAController::SHOWED_SAVE_KEY), "True");

  // With "IDFA_DISABLED" set remotely no request is made.
  data_.Write("remote.json", R"({"IDFA_DISABLED": "True"})");
  run_->Natives().remoteConfig.file = (data_.path() / "remote.json").string();
  auto remote = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
  remote->FetchRemoteConfig();
  ASSERT_TRUE(run_->StepUntil([&] { return remote->IsRemoteConfigLoaded(); }, 3));
  auto* second = gm::SceneObject::Create("IDFA2")->AddComponent<Tarnwick::IDFAController>();
  EXPECT_FALSE(second->Initialize().Valid());
  EXPECT_FALSE(second->shown());
}

}  // namespace
}  // namespace Halvix::AdvertisingId
