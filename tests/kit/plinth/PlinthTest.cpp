/*
 * Drives the static Plinth facade through whole start-ups and checks which SDKs it starts, when it
 * starts them and what they are told. A test typically writes local configuration, calls
 * StartPlinth, lets time pass with Seconds, and then reads the facade and the SDK singletons. The
 * fixture's consent and remote objects stand for the two outside parties whose answers move the
 * start-up on, and a test may deliver those answers before or after the start. Facade and SDKs are
 * reached through global accessors, so the tests that loop over cases rebuild the fixture for each
 * case.
 */
#include "kit/plinth/Plinth.h"

#include <gtest/gtest.h>

#include "platform/sdk/AttributionSdk.h"

#include "kit/halvix/core/Core.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/BannerMechanism.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace Tarnwick::test {
namespace {

using C = ConsentLink;

// Adds nothing to the fixture; the separate class only gives these tests their own suite name.
class PlinthTest : public AdsFixture {};

// The gate under each consent sequence: attribution once the analytics consent is decided, the mediation
// SDK only after it (at the end of that frame), with the privacy-policy answer as its consent, each later
// privacy answer passed on; the banner mechanism from the start whatever the answers.
TEST_F(PlinthTest, TheProviderGateFollowsTheConsentAnswers) {
  // One consent answer; a case's answers are delivered in list order, with half a second after
  // each.
  struct Answer {
    int type, status;
  };
  // The attribution and ads flags describe the state after the last answer. sdkConsents is the
  // complete history expected at the mediation SDK, so a value passed on twice fails the case just
  // as a missing one does. In "privacy changed back" the SDK starts with true, the standing
  // answer, and then receives false, which gives {true, false}.
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool attribution, ads;
    std::vector<bool> sdkConsents;
  } cases[] = {
      {"nothing answered", {}, false, false, {}},
      {"privacy only", {{C::PrivacyPolicy, C::Granted}}, false, false, {}},
      {"analytics granted", {{C::Analytics, C::Granted}}, true, true, {false}},
      {"privacy then analytics denied",
       {{C::PrivacyPolicy, C::Granted}, {C::Analytics, C::Denied}},
       true,
       true,
       {true}},
      {"both denied", {{C::Analytics, C::Denied}, {C::PrivacyPolicy, C::Denied}}, true, true, {false}},
      {"privacy granted later",
       {{C::Analytics, C::Granted}, {C::PrivacyPolicy, C::Granted}},
       true,
       true,
       {false, true}},
      {"privacy changed back",
       {{C::PrivacyPolicy, C::Granted}, {C::Analytics, C::Granted}, {C::PrivacyPolicy, C::Denied}},
       true,
       true,
       {true, false}},
  };
  for (const Case& c : cases) {
    // The test framework has already called SetUp once and will call TearDown once more at the
    // end, so this order keeps the calls paired while giving each case a fresh fixture.
    TearDown();
    SetUp();
    Plinth::StartPlinth();
    Seconds(1);
    // Checked before any answer is given, because the banner mechanism must not depend on consent.
    EXPECT_NE(gm::SceneObject::Find("BannerMechanism"), nullptr) << c.name;
    EXPECT_FALSE(Plinth::AttributionStarted()) << c.name;
    for (const Answer& a : c.answers) {
      bool attributionBefore = Plinth::AttributionStarted();
      consent->Answer(a.type, a.status);
      // True only for the answer that starts attribution. The check has to come before Seconds
      // runs a frame, since by the end of that frame the mediation SDK is allowed to be up.
      if (!attributionBefore && Plinth::AttributionStarted()) {
        EXPECT_FALSE(gm::MediationSdk::Get().initialized())
            << c.name << ": the SDK waits for the frame's end";
      }
      Seconds(0.5);
    }
    EXPECT_EQ(Plinth::AttributionStarted(), c.attribution) << c.name;
    EXPECT_EQ(Plinth::InitializationComplete(), c.ads) << c.name;
    EXPECT_EQ(gm::MediationSdk::Get().initialized(), c.ads) << c.name;
    EXPECT_EQ(gm::MediationSdk::Get().consentHistory(), c.sdkConsents) << c.name;
    // The flag is the inverse of the last consent passed on: a history of {false, true} ends in
    // true, so do_not_sell must read "false".
    EXPECT_EQ(gm::MediationSdk::Get().MetaData("do_not_sell"),
              c.sdkConsents.empty() ? "" : (c.sdkConsents.back() ? "false" : "true"))
        << c.name;
  }
}

// "initialize_after_remote_config": the ads wait for the run's one remote result, also when it came before
// the consent answer.
TEST_F(PlinthTest, TheRemoteWaitEndsWithTheRunsOneResultWhenever) {
  struct Case {
    const char* name;
    bool resultFirst, fails;
  } cases[] = {{"result before consent", true, false},
               {"failure before consent", true, true},
               {"result after consent", false, false},
               {"failure after consent", false, true}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    WriteConfiguration({{"initialize_after_remote_config", "TRUE"}});
    Plinth::StartPlinth();
    Seconds(0.2);
    // Runs once per case, at one of the two places below. A failure counts as the run's result
    // just as a success does.
    auto result = [&] { c.fails ? remote->Fail() : remote->Succeed({{"SOME_KEY", "1"}}); };
    if (c.resultFirst) result();
    Seconds(0.2);
    consent->Answer(C::Analytics, C::Granted);
    Seconds(1);
    // With the result already in, the consent answer alone completes the start. Otherwise a full
    // second after the consent must still leave it waiting, which proves that the setting holds
    // the ads back.
    EXPECT_EQ(Plinth::InitializationComplete(), c.resultFirst) << c.name;
    if (!c.resultFirst) result();
    Seconds(0.2);
    EXPECT_TRUE(Plinth::InitializationComplete()) << c.name;
  }
}

// One subscription to consent changes: after the kit core's deinitialisation no answer reaches the gate,
// although the core-initialisation step ran the gate again.
TEST_F(PlinthTest, ConsentChangesStopReachingTheGateAfterDeinitialisation) {
  Plinth::StartPlinth();
  Seconds(0.2);  // the social SDK's answer runs the gate too
  Halvix::Core::InitializationSucceeded.Raise();
  // Start and core initialisation together must have led to exactly one fetch.
  EXPECT_EQ(remote->fetches, 1);
  // Must be raised before the answer below. That answer would otherwise start attribution and the
  // ads, as the "analytics granted" case of the gate test shows.
  Halvix::Core::WillDeinitialize.Raise();
  consent->Answer(C::Analytics, C::Granted);
  Seconds(0.5);
  EXPECT_FALSE(Plinth::AttributionStarted());
  EXPECT_FALSE(Plinth::InitializationComplete());
}

TEST_F(PlinthTest, NoConsentServiceMeansNoAdProvider) {
  // Removed before the start, so the facade never sees a consent service in this test.
  ConsentLink::Set(nullptr);
  Plinth::StartPlinth();
  Seconds(1);
  EXPECT_FALSE(Plinth::InitializationComplete());
  EXPECT_EQ(Plinth::AdsProvider(), nullptr);
  // With no provider created, the readiness query must still be callable and answer false.
  EXPECT_FALSE(Plinth::IsRewardedReady("CONTINUE", true));
}

// The social SDK: started at once with the local id; once initialised it gets the empty data-processing
// options when the privacy policy is accepted, and the tracking flag by the advertising-identifier answer.
TEST_F(PlinthTest, TheSocialSdkIsToldTheAnswers) {
  WriteConfiguration({{"Facebook_appId", "social-id"}});
  Plinth::StartPlinth();
  Seconds(0.2);
  gm::SocialSdk& social = gm::SocialSdk::Get();
  ASSERT_TRUE(social.IsInitialized());
  // No remote result has been delivered here, so the id can only come from the local
  // configuration.
  EXPECT_EQ(social.appId(), "social-id");
  EXPECT_TRUE(social.dataProcessingCalls().empty());
  consent->Answer(C::AdvertisingIdentifier, C::Denied);
  consent->Answer(C::PrivacyPolicy, C::Granted);
  consent->Answer(C::AdvertisingIdentifier, C::Granted);
  // Three answers but one call: the two advertising-identifier answers must not send the
  // data-processing options.
  EXPECT_EQ(social.dataProcessingCalls().size(), 1u);
  EXPECT_TRUE(social.dataProcessingCalls()[0].empty());
  // Only the first and last calls are compared, so the test leaves open how many tracking calls
  // lie between them.
  EXPECT_EQ(social.trackingCalls().front(), false);
  EXPECT_EQ(social.trackingCalls().back(), true);
}

TEST_F(PlinthTest, ParametersComeFromRemoteThenLocalAndTheKeysNeverReachTheLog) {
  std::vector<std::string> lines;
  // Registered before StartAds so that the start-up lines are captured too. The listener writes to
  // the local vector by reference and therefore has to be removed before the function returns.
  int listener = gm::Console::AddListener([&](gm::LogLevel, const std::string& l) { lines.push_back(l); });
  WriteConfiguration({{"IronSource_id", "secret-app-key"}, {"BannerRefreshTime", "30"}, {"appId", "com.x"}});
  StartAds();
  EXPECT_EQ(Plinth::GetParameter("BannerRefreshTime"), "30");
  // The remote getter does not fall back: the local 30 seen by GetParameter one line earlier stays
  // invisible here.
  EXPECT_EQ(Plinth::GetRemoteParameter("BannerRefreshTime"), "");
  remote->Succeed({{"BannerRefreshTime", "45"}});
  // The remote 45 now hides the local 30.
  EXPECT_EQ(Plinth::GetParameter("BannerRefreshTime"), "45");
  EXPECT_EQ(Plinth::GetParameter("absent"), "");
  EXPECT_EQ(Plinth::GetAppId(), "com.x");
  EXPECT_TRUE(gm::MediationSdk::Get().appKeyGiven());
  // Runs a rewarded show as well, so that the log check covers more than the start-up.
  Plinth::ShowRewarded("CONTINUE");
  Seconds(4);
  gm::Console::RemoveListener(listener);
  // Without a captured line the loop below would pass without checking anything.
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_EQ(l.find("secret-app-key"), std::string::npos) << l;
}

TEST_F(PlinthTest, StoreReviewAsksForTheAdvertisingIdentifierOnce) {
  Plinth::StartPlinth();
  Plinth::SetReviewMode(false);
  Plinth::SetReviewMode(true);
  Plinth::SetReviewMode(true);
  // Comparing the whole list shows both that false asks for nothing and that the second true does
  // not ask again.
  EXPECT_EQ(consent->asked, std::vector<int>{C::AdvertisingIdentifier});
  TearDown();
  SetUp();
  // Delivered before StartPlinth, so the switch is already known when review mode is set, and it
  // suppresses the question.
  remote->Succeed({{"PLINTH_SHOW_IDFA_POPUP", "false"}});
  Plinth::StartPlinth();
  Plinth::SetReviewMode(true);
  EXPECT_TRUE(consent->asked.empty());
}

TEST_F(PlinthTest, ShowOperationsWarnWhileConsentIsUndefined) {
  std::vector<std::string> warnings;
  int listener = gm::Console::AddListener([&](gm::LogLevel level, const std::string& l) {
    if (level == gm::LogLevel::Warning) warnings.push_back(l);
  });
  Plinth::StartPlinth();
  Plinth::ShowBanner();
  // Sets the stored answers directly instead of going through Answer. Analytics stays unanswered,
  // which shows that the warning does not depend on it.
  consent->status = {{C::PrivacyPolicy, C::Granted}, {C::AdvertisingIdentifier, C::Granted}};
  Plinth::ShowBanner();
  gm::Console::RemoveListener(listener);
  // One match means that the first ShowBanner warned and the second did not.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), std::string(Plinth::ConsentUndefined)), 1);
}

TEST_F(PlinthTest, TheFacadeIsNotRecreatedAfterItsDestruction) {
  Plinth* p = Plinth::Instance();
  ASSERT_NE(p, nullptr);
  gm::SceneObject::Destroy(&p->sceneObject());
  Seconds(0.1);
  // Instance must now return null instead of building a new facade. The Find that follows would
  // expose an object created by this very call.
  EXPECT_EQ(Plinth::Instance(), nullptr);
  EXPECT_EQ(gm::SceneObject::Find("Plinth"), nullptr);
  EXPECT_EQ(Plinth::GetLocalParameter("appId"), "");
}

}  // namespace
}  // namespace Tarnwick::test

namespace Tarnwick::test {
namespace {

// "wait_for_deeplink": the first run waits the configured seconds, then (every run) for attribution data,
// which arrives after the attribution SDK's delay or, when it never comes, with the provider's 10-second
// time-out counted from the provider's start.
TEST_F(PlinthTest, TheDeepLinkWaitDelaysTheAdsOnTheFirstRun) {
  // seconds is the expected moment of completion, counted from StartPlinth. Wait and data overlap
  // instead of adding up: a 3 s wait with data after 1 s ends at 3, and without data at the 10 s
  // time-out, not at 13. A 12 s wait outlasts the time-out and ends at 12. The correctly spelt key
  // wins over the misspelt one, and an unparsable value gives 6 s. A second run skips the wait,
  // leaving the 1 s data delay or the time-out.
  struct Case {
    const char* name;
    std::map<std::string, std::string> local;
    bool firstRun;
    bool conversionComes;  // after 1 s; else never
    double seconds;
  } cases[] = {
      {"first run, 3 s", {{"deeplink_wait_time", "3"}}, true, true, 3},
      {"first run, 3 s, no data", {{"deeplink_wait_time", "3"}}, true, false, 10},
      {"first run, the misspelt key", {{"deepling_wait_time", "4"}}, true, true, 4},
      {"first run, both keys", {{"deeplink_wait_time", "2"}, {"deepling_wait_time", "4"}}, true, true, 2},
      {"first run, unparsable", {{"deeplink_wait_time", "soon"}}, true, true, 6},
      {"first run, 12 s, no data", {{"deeplink_wait_time", "12"}}, true, false, 12},
      {"second run", {{"deeplink_wait_time", "3"}}, false, true, 1},
      {"second run, no data", {{"deeplink_wait_time", "3"}}, false, false, 10},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    auto local = c.local;
    local["wait_for_deeplink"] = "TRUE";
    local["AppsFlyer_devKey"] = "test-dev-key";
    WriteConfiguration(local);
    gm::AttributionSdk::Config attribution;
    attribution.delaySeconds = 1.0;
    attribution.answer = c.conversionComes;
    gm::AttributionSdk::Get().Configure(attribution);
    // Marks the first session as over. It has to be stored before StartPlinth; first-run cases
    // store nothing.
    if (!c.firstRun) gm::PreferenceStore::Instance().SetInt(Plinth::FirstSessionKey, 0);
    // Consent is given in advance so that it adds no delay to the measured time.
    consent->status[C::Analytics] = C::Granted;
    Plinth::StartPlinth();
    // The start must complete within 0.2 s either side of the expected moment: for 3 s, not yet at
    // 2.8 and done by 3.2.
    Seconds(c.seconds - 0.2);
    EXPECT_FALSE(Plinth::InitializationComplete()) << c.name;
    Seconds(0.4);
    EXPECT_TRUE(Plinth::InitializationComplete()) << c.name;
  }
}

}  // namespace
}  // namespace Tarnwick::test
