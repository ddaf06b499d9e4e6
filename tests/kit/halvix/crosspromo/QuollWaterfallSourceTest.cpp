#include "kit/halvix/crosspromo/QuollWaterfallSource.h"

#include <gtest/gtest.h>

#include "QuollFakes.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"
#include "kit/halvix/crosspromo/QuollTypes.h"
#include "platform/core/Console.h"
#include "platform/json/Json.h"
#include "platform/settings/Settings.h"
#include "tools/quoll_server/QuollServer.h"

namespace Halvix::CrossPromo {
namespace {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Server = gm::tools::QuollServer;

constexpr const char* kZero = "00000000-0000-0000-0000-000000000000";

// One element per queue, the way the server writes them.
const char* kFullAnswer = R"({
  "app": "com.tarnwick.gearmend",
  "ad_units": {
    "banner": [{"app_id": "com.t.b", "app_name": "B", "click_url": "{base}/click/b", "app_type": "game",
                "assets": {"standard": "{base}/b320.png", "ipad": "{base}/b728.png"}}],
    "video": [{"app_id": "com.t.v", "app_name": "V", "click_url": "{base}/click/v",
               "impression_url": "{base}/imp/v", "assets": {"video": "{base}/v.mp4"}},
              {"app_id": "com.t.w", "app_name": "W", "click_url": "{base}/click/w",
               "assets": {"video": "{base}/w.mp4"}}],
    "interstitial": [{"app_id": "com.t.i", "app_name": "I", "click_url": "{base}/click/i",
                      "alternative_click_url": "https://alt.example/i", "app_store_product_page_id": "pp",
                      "assets": {"html": "{base}/i.html", "video": "{base}/i.mp4"}}],
    "rewarded": [{"app_id": "com.t.r", "app_name": "R", "click_url": "{base}/click/r",
                  "assets": {"html": "{base}/r.html", "video": "{base}/r.mp4"}}]
  }
})";

class QuollWaterfallSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { QuollTypes::Register(); }
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    config_ = std::make_shared<QuollConfigNode>();
    config_->serviceUrl = server_.Url("/v9/base?key=1");
    config_->bannerHtmlContainer = "https://content.example/banner.html";
    consent_ = std::make_shared<test::FakeConsentService>();
    ids_ = std::make_shared<test::FakeAdvertisingIdService>();
    env_.consent = consent_;
    env_.advertisingId = ids_;
    env_.appId = "com.tarnwick.gearmend";
    env_.region = "DE";
    env_.language = "de";
    // The time each line was written, in engine seconds (the source logs on the main thread).
    listener_ = gm::Console::AddListener([this](gm::LogLevel, const std::string& text) {
      timed_.emplace_back(gm::Time::Current().unscaledTime, text);
    });
  }
  void TearDown() override {
    gm::Console::RemoveListener(listener_);
    source_.reset();
    server_.Stop();
  }

  void Start() {
    source_ = std::make_shared<QuollWaterfallSource>();
    source_->SetEnvironmentForTests(env_);
    source_->SetConfigForTests(config_);
    source_->Initialize(
        [this](AdUnit u) -> IAdUnitController* { return &controllers_[static_cast<int>(u)]; });
  }
  size_t Posts() const { return server_.Requests("/api/queue").size(); }
  gm::Json Body(size_t i = 0) const { return gm::Json::parse(server_.Requests("/api/queue").at(i).body); }
  bool WaitPosts(size_t n, double seconds = 10) {
    return test::StepUntil(
        engine_, [&] { return Posts() >= n; }, seconds);
  }
  // Engine times of the log lines that contain part.
  std::vector<double> TimesOf(std::string_view part) const {
    std::vector<double> out;
    for (const auto& [t, text] : timed_)
      if (text.find(part) != std::string::npos) out.push_back(t);
    return out;
  }
  bool AnyQueueSet() const {
    for (const auto& c : controllers_)
      if (!c.received.empty()) return true;
    return false;
  }

  gm::Engine engine_;
  ConsoleCapture console_;
  Server server_;
  std::shared_ptr<QuollConfigNode> config_;
  std::shared_ptr<test::FakeConsentService> consent_;
  std::shared_ptr<test::FakeAdvertisingIdService> ids_;
  QuollEnvironment env_;
  test::RecordingController controllers_[4];
  std::shared_ptr<QuollWaterfallSource> source_;
  uint64_t listener_ = 0;
  std::vector<std::pair<double, std::string>> timed_;
};

TEST_F(QuollWaterfallSourceTest, NothingIsSentWhileTheIdentifierConsentIsUnknown) {
  struct Case {
    ConsentStatus decision;
    std::string idfa;
  } cases[] = {{ConsentStatus::Granted, ids_->answer.Id}, {ConsentStatus::Denied, kZero}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Privacy::ToString(c.decision));
    server_.Script("/api/queue", {{204, ""}});
    size_t before = Posts();
    consent_->statuses.clear();
    Start();
    // Other consents changing, and time passing, send nothing.
    consent_->Change(ConsentType::Analytics, ConsentStatus::Granted);
    test::StepFor(engine_, 2.0);
    EXPECT_EQ(Posts(), before);
    EXPECT_EQ(ids_->asked, 0);
    consent_->Change(ConsentType::AdvertisingIdentifier, c.decision);
    ASSERT_TRUE(WaitPosts(before + 1));
    EXPECT_EQ(Body(before)["idfa"], c.idfa);
    // A later change does not query again.
    consent_->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    test::StepFor(engine_, 1.0);
    EXPECT_EQ(Posts(), before + 1);
    source_->Deinitialize();
    ids_->asked = 0;
  }
}

TEST_F(QuollWaterfallSourceTest, ADenialAtStartSendsTheAllZeroIdentifierWithoutAskingTheDevice) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
  server_.Script("/api/queue", {{204, ""}});
  Start();
  ASSERT_TRUE(WaitPosts(1));
  EXPECT_EQ(Body()["idfa"], kZero);
  EXPECT_EQ(ids_->asked, 0);
}

TEST_F(QuollWaterfallSourceTest, WithoutAConsentServiceNothingIsSent) {
  env_.consent = nullptr;
  Start();
  test::StepFor(engine_, 1.0);
  EXPECT_EQ(server_.Requests().size(), 0u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "Consent Service implementation is not available"));
}

TEST_F(QuollWaterfallSourceTest, QueueRequestBodyNamesTheEnabledUnitsInOrder) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  server_.Script("/api/queue", {{204, ""}});
  Start();
  ASSERT_TRUE(WaitPosts(1));
  auto request = server_.Requests("/api/queue")[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.query, "") << "the service URL's path and query are replaced";
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  gm::Json expected = {
      {"idfa", ids_->answer.Id},           {"idfv", nullptr},
      {"app_id", "com.tarnwick.gearmend"}, {"device_region", "DE"},
      {"device_language", "de"},           {"ad_units", {"banner", "video", "interstitial", "rewarded"}}};
  EXPECT_EQ(Body(), expected);
  EXPECT_TRUE(Body()["idfv"].is_null());
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Info, "Querying " + server_.Url("/api/queue") + " on attempt 1 of 3"));

  // Only the flagged units are asked for, and only their queues of the answer are read.
  source_->Deinitialize();
  config_->queryForBanners = config_->queryForEmbeddedSquare = config_->queryForInterstitials = false;
  server_.Script("/api/queue", {{200, kFullAnswer}});
  Start();
  ASSERT_TRUE(WaitPosts(2));
  EXPECT_EQ(Body(1)["ad_units"], gm::Json::array({"rewarded"}));
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return AnyQueueSet(); }, 5));
  test::StepFor(engine_, 0.2);
  EXPECT_EQ(controllers_[static_cast<int>(AdUnit::Rewarded)].received.size(), 1u);
  for (AdUnit u : {AdUnit::Banner, AdUnit::EmbeddedSquare, AdUnit::Interstitial})
    EXPECT_TRUE(controllers_[static_cast<int>(u)].received.empty()) << AdUnitName(u);

  // Nothing at all enabled: no request.
  source_->Deinitialize();
  config_->queryForRewarded = false;
  Start();
  test::StepFor(engine_, 0.5);
  EXPECT_EQ(Posts(), 2u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "There's no ad unit for which 'Use' is marked"));
}

TEST_F(QuollWaterfallSourceTest, TheSettingsFileNamesTheServerOverTheConfiguration) {
  std::string error;
  ASSERT_TRUE(gm::Settings::LoadText(R"({"servers": {"quoll": ")" + server_.Url("/over") + R"("}})", error))
      << error;
  config_->serviceUrl = "https://quoll.invalid/";
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
  server_.Script("/api/queue", {{204, ""}});
  Start();
  EXPECT_EQ(source_->QueueUrl().value_or(""), server_.Url("/api/queue"));
  EXPECT_TRUE(WaitPosts(1));
}

// The page that hosts a banner's creative: the settings file's over the configuration's; it goes to the
// banners only.
TEST_F(QuollWaterfallSourceTest, TheSettingsFileNamesTheBannerContainerOverTheConfiguration) {
  struct Case {
    const char* name;
    std::string settings;
    std::string container;
  } cases[] = {
      {"configuration", "{}", "https://content.example/banner.html"},
      {"settings file", R"({"cross_promotion": {"banner_html_container": "http://127.0.0.1:9/b.html"}})",
       "http://127.0.0.1:9/b.html"},
  };
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(gm::Settings::LoadText(c.settings, error)) << error;
    for (auto& controller : controllers_) controller.received.clear();
    server_.Script("/api/queue", {{200, kFullAnswer}});
    Start();
    auto& banner = controllers_[static_cast<int>(AdUnit::Banner)].received;
    auto& rewarded = controllers_[static_cast<int>(AdUnit::Rewarded)].received;
    ASSERT_TRUE(test::StepUntil(
        engine_, [&] { return !rewarded.empty(); }, 5));
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_EQ(banner[0].at(0).hostAssetUrl, c.container);
    EXPECT_EQ(rewarded[0].at(0).hostAssetUrl, server_.Url() + "/r.html");
    source_->Deinitialize();
  }
}

TEST_F(QuollWaterfallSourceTest, ServerErrorsAreRetriedThreeSecondsApartAtMostThreeTimes) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
  server_.Script("/api/queue", {{500, "down"}, {503, "busy"}, {200, kFullAnswer}});
  Start();
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return AnyQueueSet(); }, 15));
  EXPECT_EQ(Posts(), 3u);
  auto waits = TimesOf("Waiting 3 seconds to retry.");
  auto sends = TimesOf("Querying ");
  ASSERT_EQ(waits.size(), 2u);
  ASSERT_EQ(sends.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    const double wait = sends[i + 1] - waits[i];
    EXPECT_GE(wait, 3.0 - 1e-6);
    EXPECT_LE(wait, 3.0 + 3.0 / 60) << "the retry waits 3 s from the failed answer";
  }
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                "Could not fetch data from server on attempt 2 of 3. Http return code: 503"));

  // Three failures: the third warning, the final error, and no fourth attempt.
  source_->Deinitialize();
  server_.Script("/api/queue", {{500, "down"}});
  console_.Clear();
  Start();
  ASSERT_TRUE(WaitPosts(6, 15));
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return console_.Contains(gm::LogLevel::Error, "after 3 failed attempts"); }, 5));
  test::StepFor(engine_, 5.0);
  EXPECT_EQ(Posts(), 6u);
  EXPECT_EQ(console_.Count(gm::LogLevel::Warning), 3u);
}

TEST_F(QuollWaterfallSourceTest, BadRequestNoContentAndNoConnectionAreNotRetried) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  struct Case {
    Server::Answer answer;
    gm::LogLevel level;
    const char* line;
  } cases[] = {
      {{400, R"({"error": "bad idfa 8c4f2a9e-1d3b-4e5f-9a7c-2b6d8e0f1a3c"})"},
       gm::LogLevel::Error,
       "[quoll] Bad Request. No retry attempts will be made.\nRequest sent:{"},
      {{204, ""}, gm::LogLevel::Info, "successful, but no content is available for this app."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    console_.Clear();
    server_.Script("/api/queue", {c.answer, {200, kFullAnswer}});
    size_t before = Posts();
    Start();
    ASSERT_TRUE(test::StepUntil(
        engine_, [&] { return console_.Contains(c.level, c.line); }, 5));
    test::StepFor(engine_, 4.0);
    EXPECT_EQ(Posts(), before + 1);
    EXPECT_FALSE(AnyQueueSet());
    source_->Deinitialize();
  }
  // The bad-request line shows both bodies, with the identifier masked in each.
  bool found = false;
  for (const auto& l : console_.Lines()) EXPECT_EQ(l.text.find(ids_->answer.Id), std::string::npos) << l.text;
  for (const auto& [t, text] : timed_)
    if (text.find("Bad Request") != std::string::npos) {
      found = true;
      EXPECT_NE(text.find("\"app_id\":\"com.tarnwick.gearmend\""), std::string::npos) << text;
      EXPECT_NE(text.find("Response received:{\"error\": \"bad idfa <advertising id>\"}"), std::string::npos)
          << text;
      EXPECT_EQ(text.find(ids_->answer.Id), std::string::npos) << text;
    }
  EXPECT_TRUE(found);

  // No server at all: one attempt, one error line.
  console_.Clear();
  int port = server_.port();
  server_.Stop();
  config_->serviceUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
  Start();
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return console_.Contains(gm::LogLevel::Error, "Exception during communication"); }, 10));
  test::StepFor(engine_, 4.0);
  EXPECT_EQ(console_.Count(gm::LogLevel::Error), 1u);
  EXPECT_EQ(TimesOf("on attempt 2").size(), 0u);
}

TEST_F(QuollWaterfallSourceTest, OneAnswerHandsEachUnitItsQueue) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  server_.Script("/api/queue", {{200, kFullAnswer}});
  Start();
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return !controllers_[static_cast<int>(AdUnit::Rewarded)].received.empty(); }, 5));
  const std::string base = server_.Url();
  auto& banner = controllers_[static_cast<int>(AdUnit::Banner)].received;
  auto& square = controllers_[static_cast<int>(AdUnit::EmbeddedSquare)].received;
  auto& inter = controllers_[static_cast<int>(AdUnit::Interstitial)].received;
  auto& rewarded = controllers_[static_cast<int>(AdUnit::Rewarded)].received;
  ASSERT_EQ(banner.size(), 1u);
  ASSERT_EQ(square.size(), 1u);
  ASSERT_EQ(inter.size(), 1u);
  ASSERT_EQ(rewarded.size(), 1u);
  const WaterfallEntry& b = banner[0].at(0);
  EXPECT_EQ(b.internalId, "com.t.b");
  EXPECT_EQ(b.hostAssetUrl, "https://content.example/banner.html");
  EXPECT_EQ(b.contentAssetsUrl.at("video"), base + "/b320.png");
  EXPECT_EQ(b.creationId, base + "/b320.png");
  EXPECT_EQ(b.mediaType, "game");
  ASSERT_EQ(square[0].size(), 2u);
  EXPECT_EQ(square[0][0].internalId, "com.t.v");
  EXPECT_EQ(square[0][1].internalId, "com.t.w");
  EXPECT_EQ(square[0][0].hostAssetUrl, "");
  EXPECT_EQ(square[0][0].impressionUrl, base + "/imp/v");
  EXPECT_EQ(square[0][0].contentAssetsUrl.at("video"), base + "/v.mp4");
  const WaterfallEntry& i = inter[0].at(0);
  EXPECT_EQ(i.hostAssetUrl, base + "/i.html");
  EXPECT_EQ(i.contentAssetsUrl.at("video"), base + "/i.mp4");
  EXPECT_EQ(i.alternativeClickUrl, "https://alt.example/i");
  EXPECT_EQ(i.appStoreProductPageId, "pp");
  EXPECT_EQ(i.clickUrl, base + "/click/i");
  EXPECT_EQ(i.displayName, "I");
  EXPECT_EQ(rewarded[0].at(0).targetPlacement, "default");
  EXPECT_EQ(rewarded[0].at(0).hostAssetUrl, base + "/r.html");
}

TEST_F(QuollWaterfallSourceTest, AnswersThatSetNoQueue) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
  struct Case {
    const char* body;
    gm::LogLevel level;
    const char* line;
  } cases[] = {
      {R"({"app": "com.other", "ad_units": {"banner": []}})", gm::LogLevel::Warning,
       "Response for banners was successful, but the queue is empty!"},
      {R"({"app": "com.other", "ad_units": {}})", gm::LogLevel::Warning,
       "different app id than queried!. Queried: `com.tarnwick.gearmend` Got: `com.other`"},
      {R"({"app": "com.tarnwick.gearmend"})", gm::LogLevel::Warning, "no \"ad_units\""},
      {"null", gm::LogLevel::Warning, "the response body is null!"},
      {"[1, 2", gm::LogLevel::Error, "Exception during communication with server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    console_.Clear();
    server_.Script("/api/queue", {{200, c.body}});
    Start();
    ASSERT_TRUE(test::StepUntil(
        engine_, [&] { return console_.Contains(c.level, c.line); }, 5));
    EXPECT_FALSE(AnyQueueSet());
    source_->Deinitialize();
  }
}

TEST_F(QuollWaterfallSourceTest, DeinitializeStopsListeningAndDropsALateAnswer) {
  // Waiting for the consent: Deinitialize unsubscribes, so a later change reaches nothing, even once the
  // source is gone.
  Start();
  EXPECT_EQ(consent_->ConsentStatusChanged.Count(), 1u);
  source_->Deinitialize();
  EXPECT_EQ(consent_->ConsentStatusChanged.Count(), 0u);
  source_.reset();
  consent_->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
  test::StepFor(engine_, 0.5);
  EXPECT_EQ(Posts(), 0u);

  // An answer arriving after Deinitialize sets no queue.
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
  server_.Script("/api/queue", {{200, kFullAnswer}});
  Start();
  source_->Deinitialize();
  ASSERT_TRUE(WaitPosts(1));
  test::StepFor(engine_, 1.0);
  EXPECT_FALSE(AnyQueueSet());
}

}  // namespace
}  // namespace Halvix::CrossPromo
