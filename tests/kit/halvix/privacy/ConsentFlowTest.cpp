// The consent service as the game runs it: the packaged configuration, the native privacy dialog drawn by
// the interface, the preference storage and the advertising identifier.
#include <gtest/gtest.h>

#include <vector>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/IApplicationMetadataService.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/halvix/privacy/ConsentService.h"
#include "kit/halvix/privacy/PrivacyPolicyView.h"
#include "platform/android/UrlOpener.h"
#include "platform/android/natives/PrivacyPopupDialog.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiEvents.h"
#include "support/KitRun.h"

namespace Halvix::Privacy {
namespace {

using gm::android::NativeSettings;
using gm::android::PrivacyPopupDialog;
using gm::testing::KitRun;

// The defaulted comparison lets a whole list of events be checked at once, including the thread
// each arrived on.
struct Change {
  ConsentType type;
  ConsentStatus status;
  bool onMainThread;
  bool operator==(const Change&) const = default;
};

// The folder and the recorded changes belong to the fixture while each KitRun is local to a test,
// so two runs can share one folder and changes_ keeps growing until it is cleared.
class ConsentFlow : public ::testing::Test {
 protected:
  std::shared_ptr<ConsentService> Service() { return Core::GetService<ConsentService>(); }
  // Call it after Start, when Core can supply the service, and again for each new run. Events
  // raised before the call are not recorded.
  void Record() {
    Service()->ConsentStatusChanged.Subscribe([this](ConsentType t, ConsentStatus s) {
      changes_.push_back({t, s, gm::MainThreadQueue::IsMainThread()});
    });
  }
  static bool DialogOpen() { return PrivacyPopupDialog::Current() != nullptr; }
  // Returns "<missing>" when the element or its label is absent, so a comparison fails with
  // readable text instead of following a null pointer.
  static std::string Text(const char* element) {
    gm::SceneObject* o = gm::UiEvents::FindElement(element);
    auto* label = o ? o->GetComponentInChildren<gm::Label>() : nullptr;
    return label ? label->text() : "<missing>";
  }
  ConsentStatus Status(ConsentType t) { return Service()->GetConsentStatus(t); }

  TempDir data_;
  ConsoleCapture console_;
  std::vector<Change> changes_;
};

TEST_F(ConsentFlow, AsksPrivacyPolicyAndAnalyticsInTheDialogStoresThemAndDoesNotAskAgain) {
  {
    // The enclosing block destroys this run before the second one opens the same folder.
    KitRun run(data_.path());
    ASSERT_TRUE(run.Start());
    Record();
    ASSERT_TRUE(run.StepUntil(DialogOpen, 3));
    // The configured texts (no localization module, as the log says) and the addresses of the metadata.
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "There is no Localization module in the project."));
    EXPECT_EQ(Text(PrivacyPopupDialog::TitleName), "Important Notice");
    EXPECT_EQ(Text(PrivacyPopupDialog::AcknowledgeButtonName), "Accept & Continue");
    EXPECT_EQ(Text(PrivacyPopupDialog::TermsButtonName), "Terms of Service");
    // The links open the terms, then the privacy policy, through the URL opener.
    ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::TermsButtonName));
    run.Frames(2);
    ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::PrivacyButtonName));
    run.Frames(2);
    EXPECT_EQ(gm::UrlOpener::Opened(),
              (std::vector<std::string>{"https://www.tarnwick.example/gearmend/terms",
                                        "https://www.tarnwick.example/gearmend/privacy"}));
    // The game is paused while the dialog is up.
    EXPECT_EQ(gm::Time::timeScale(), 0);
    // Opening the links is no answer, so the status is still unknown.
    EXPECT_EQ(Status(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);

    ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::AcknowledgeButtonName));
    // Analytics is the later of the two changes, as the list below shows, so once it is granted
    // the privacy policy is as well.
    ASSERT_TRUE(run.StepUntil([&] { return Status(ConsentType::Analytics) == ConsentStatus::Granted; }, 3));
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(gm::Time::timeScale(), 1);
    EXPECT_EQ(Status(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
    EXPECT_EQ(Status(ConsentType::Profiling), ConsentStatus::Unknown);
    // The extra frames leave room for late or repeated events, which would break the exact
    // comparison that follows.
    run.Frames(30);
    // One event per change, on the main thread; the advertising identifier's device status came first.
    EXPECT_EQ(changes_,
              (std::vector<Change>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted, true},
                                   {ConsentType::PrivacyPolicy, ConsentStatus::Granted, true},
                                   {ConsentType::Analytics, ConsentStatus::Granted, true}}));
    // 1 is the stored form of Granted. The default of -1 tells a missing key from a stored value.
    EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_PrivacyPolicy", -1), 1);
    EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("consent_status_Analytics", -1), 1);
  }
  changes_.clear();
  // A restart on the same folder: the answers are read back, nothing is asked or announced.
  KitRun again(data_.path());
  ASSERT_TRUE(again.Start());
  // The device's status arrives during the frames stepped below, so subscribing here is early
  // enough to catch it.
  Record();
  // StepUntil returns false when its time runs out, so this steps two full seconds without seeing
  // a dialog.
  EXPECT_FALSE(again.StepUntil(DialogOpen, 2));
  EXPECT_EQ(Status(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
  EXPECT_EQ(Status(ConsentType::Analytics), ConsentStatus::Granted);
  // Only the device's status, known again in this run.
  EXPECT_EQ(changes_,
            (std::vector<Change>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted, true}}));
}

TEST_F(ConsentFlow, SettingsAnswerTheDialogAfterTheirDelayOfUnscaledTimeOrNever) {
  for (auto answer : {NativeSettings::ConsentAnswer::Accept, NativeSettings::ConsentAnswer::Never}) {
    SCOPED_TRACE(answer == NativeSettings::ConsentAnswer::Accept ? "accept" : "never");
    // A folder for each answer: an acceptance stored by the first pass would keep the dialog from
    // opening in the second.
    TempDir data;
    KitRun run(data.path());
    // The native settings are put in place before Start, ahead of any dialog that reads them.
    run.Natives().consent.answer = answer;
    run.Natives().consent.afterSeconds = 2;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntil(DialogOpen, 3));
    const double shown = run.Now();
    // The game time stands still meanwhile; the answer's delay passes all the same.
    EXPECT_FALSE(run.StepUntil([] { return !DialogOpen(); }, 1.9));
    const bool closed = run.StepUntil([] { return !DialogOpen(); }, 0.3);
    EXPECT_EQ(closed, answer == NativeSettings::ConsentAnswer::Accept);
    if (closed) {
      EXPECT_NEAR(run.Now() - shown, 2.0, 0.05);
    }
    // The result is ignored on purpose, since with Never the status stays unknown and the wait
    // runs its full second. With Accept it covers the time between the dialog closing and the
    // status being set.
    run.StepUntil([&] { return Status(ConsentType::PrivacyPolicy) != ConsentStatus::Unknown; }, 1);
    const ConsentStatus expected =
        answer == NativeSettings::ConsentAnswer::Accept ? ConsentStatus::Granted : ConsentStatus::Unknown;
    EXPECT_EQ(Status(ConsentType::PrivacyPolicy), expected);
    EXPECT_EQ(Status(ConsentType::Analytics), expected);
  }
}

TEST_F(ConsentFlow, AdvertisingIdConsentIsTheDevicesTrackingLimit) {
  for (bool limited : {false, true}) {
    TempDir data;
    KitRun run(data.path());
    run.Natives().advertisingId.limitTracking = limited;
    ASSERT_TRUE(run.Start());
    Record();
    // The dialog is held back until the identifier answers or its wait runs out, so by now the
    // device's status can be read.
    ASSERT_TRUE(run.StepUntil(DialogOpen, 3));
    // A limit on tracking counts as a denial and no limit as a grant, without the player being
    // asked.
    const ConsentStatus device = limited ? ConsentStatus::Denied : ConsentStatus::Granted;
    EXPECT_EQ(Status(ConsentType::AdvertisingIdentifier), device);
    // Asking through its view changes nothing: the view hands back the device's status.
    auto asked = Service()->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    ASSERT_TRUE(run.StepUntil([&] { return asked.IsCompleted(); }, 2));
    ASSERT_TRUE(asked.Result().IsSuccess());
    // The result lists the type that was asked for and nothing else, even though the dialog for
    // the other types is still open.
    EXPECT_EQ(asked.Result().ConsentsStates(),
              (std::vector<ConsentState>{{ConsentType::AdvertisingIdentifier, device}}));
    EXPECT_EQ(Status(ConsentType::AdvertisingIdentifier), device);
    // The status comes from the device in each run, so asking leaves no key in the preferences.
    EXPECT_FALSE(gm::PreferenceStore::Instance().HasKey("consent_status_AdvertisingIdentifier"));
  }
}

TEST_F(ConsentFlow, WithoutAnAnswerFromTheIdentifierTheDialogShowsAfterTheTimeOut) {
  KitRun run(data_.path());
  run.Natives().advertisingId.answer = false;
  ASSERT_TRUE(run.Start());
  const double start = run.Now();
  // The limit is one second longer than the controller's own wait. The lambda is called on the
  // spot, but the message is evaluated only if the assertion fails, and then it prints the whole
  // log.
  ASSERT_TRUE(run.StepUntil(DialogOpen, ConsentStatusController::IdentifierWaitSeconds + 1)) << [&] {
    std::string all;
    for (auto& l : console_.Lines()) all += l.text + "\n";
    return all;
  }();
  // The lower bound proves that the dialog really waited. The 0.05 seconds allow for the length of
  // a frame.
  EXPECT_GE(run.Now() - start, ConsentStatusController::IdentifierWaitSeconds - 0.05);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "no answer from the advertising identifier"));
  // Silence from the device is neither a grant nor a denial.
  EXPECT_EQ(Status(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
}

// Without the metadata service (the kit not started) the dialog still shows: its links have no address and
// open nothing, and acknowledging grants what it was shown for.
TEST_F(ConsentFlow, WithoutTheMetadataServiceTheDialogShowsWithoutAddresses) {
  // Start is deliberately not called. The KitRun supplies just the frames, and the view is used
  // directly, without the consent service.
  KitRun run(data_.path());
  ASSERT_FALSE(Core::GetService<Metadata::IApplicationMetadataService>());
  auto view = std::make_shared<PrivacyPolicyView>();
  auto shown = view->Show({ConsentState(ConsentType::PrivacyPolicy, ConsentStatus::Unknown),
                           ConsentState(ConsentType::Analytics, ConsentStatus::Unknown)});
  ASSERT_TRUE(run.StepUntil(DialogOpen, 3));
  ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::TermsButtonName));
  run.Frames(2);
  ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::PrivacyButtonName));
  run.Frames(2);
  // Checked after both clicks, so neither link reached the URL opener. The dialog is still up,
  // since it can be acknowledged next.
  EXPECT_TRUE(gm::UrlOpener::Opened().empty());
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "no address given"));
  ASSERT_TRUE(gm::UiEvents::ClickByName(PrivacyPopupDialog::AcknowledgeButtonName));
  ASSERT_TRUE(run.StepUntil([&] { return shown.IsCompleted(); }, 3));
  ASSERT_TRUE(shown.Result().IsSuccess());
  // The same types come back in the order they were passed in, each now granted.
  EXPECT_EQ(shown.Result().ConsentsStates(),
            (std::vector<ConsentState>{ConsentState(ConsentType::PrivacyPolicy, ConsentStatus::Granted),
                                       ConsentState(ConsentType::Analytics, ConsentStatus::Granted)}));
}

}  // namespace
}  // namespace Halvix::Privacy
