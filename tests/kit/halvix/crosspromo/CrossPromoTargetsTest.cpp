// The impression and click targets against a loopback tracker and Quoll server.
#include <gtest/gtest.h>

#include <chrono>

#include "QuollFakes.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"
#include "kit/halvix/crosspromo/DefaultClickTarget.h"
#include "kit/halvix/crosspromo/DefaultImpressionTarget.h"
#include "kit/halvix/crosspromo/QuollImpressionTarget.h"
#include "kit/halvix/crosspromo/QuollTypes.h"
#include "kit/halvix/crosspromo/RedirectAndOpenStoreClickTarget.h"
#include "platform/android/UrlOpener.h"
#include "platform/json/Json.h"
#include "tools/quoll_server/QuollServer.h"

namespace Halvix::CrossPromo {
namespace {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Server = gm::tools::QuollServer;

// The identifier the Quoll target reports before it has fetched one, and the one it sends when the
// advertising consent is Denied.
constexpr const char* kZero = "00000000-0000-0000-0000-000000000000";

// gtest builds a new fixture for each test, so request counts, consent statuses and captured
// console lines start afresh. The list of opened addresses is the exception: it is read through a
// static call, which is why tests note its size first and look only at what was added.
class CrossPromoTargetsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, while SetUp runs before each one.
  static void SetUpTestSuite() { QuollTypes::Register(); }
  void SetUp() override {
    // A failure here leaves SetUp at once; gtest then skips the test body but still calls
    // TearDown.
    ASSERT_TRUE(server_.Start());
    config_ = std::make_shared<QuollConfigNode>();
    // The tests still expect the events at /api/event, with no /base/ in front.
    config_->serviceUrl = server_.Url("/base/");
    consent_ = std::make_shared<test::FakeConsentService>();
    ids_ = std::make_shared<test::FakeAdvertisingIdService>();
    // The environment shares the two fakes with the fixture, so a test can change a status or read
    // the number of identifier requests after the target has been set up.
    env_.consent = consent_;
    env_.advertisingId = ids_;
    env_.appId = "com.tarnwick.gearmend";
  }
  void TearDown() override { server_.Stop(); }

  // Without arguments the ad carries no tracking address. The three addresses decide which target
  // takes the ad, so a test passes just those its case needs.
  DisplayedAdInfo Ad(std::string impression = {}, std::string click = {}, std::string alternative = {}) {
    DisplayedAdInfo a;
    a.placementIdentifier = "default";
    // A server address rather than a plain name, because the Quoll event reports this field as its
    // "asset".
    a.creationId = server_.Url("/i.mp4");
    a.promotedAppId = "com.t.promoted";
    a.promotedAppName = "Promoted";
    a.promotedMediaType = "game";
    a.impressionTrackingUrl = std::move(impression);
    a.clickTrackingUrl = std::move(click);
    a.alternativeClickUrl = std::move(alternative);
    return a;
  }
  // Runs one target call to its end (wall-clock bound: stalls are real time); nullopt when it never ended.
  template <class F>
  std::optional<bool> Run(F call, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::optional<bool> result;
    // A call that reports at once fills the result here, and the loop below is not entered.
    // Otherwise the engine is stepped until the callback has run or the limit has passed.
    call([&result](bool handled) { result = handled; });
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!result && std::chrono::steady_clock::now() < end) {
      engine_.Step();
      // The short pause leaves processor time to the network thread, which produces the answers
      // the loop waits for.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return result;
  }
  // Initialize comes last because it already uses the environment: it subscribes to consent
  // changes, and if the advertising consent is Granted by then it asks for the identifier. A test
  // that wants this early fetch must set the status before calling here.
  std::shared_ptr<QuollImpressionTarget> QuollTarget() {
    auto t = std::make_shared<QuollImpressionTarget>();
    t->SetEnvironmentForTests(env_);
    t->SetConfigForTests(config_);
    t->Initialize();
    return t;
  }
  // Returns the addresses added after the list had the given size: with 2 before and 5 now, the
  // last three. The min keeps the start inside the list should it be shorter than before.
  std::vector<std::string> OpenedSince(size_t before) const {
    auto all = gm::UrlOpener::Opened();
    return {all.begin() + static_cast<long>(std::min(before, all.size())), all.end()};
  }

  gm::Engine engine_;
  ConsoleCapture console_;
  Server server_;
  std::shared_ptr<QuollConfigNode> config_;
  std::shared_ptr<test::FakeConsentService> consent_;
  std::shared_ptr<test::FakeAdvertisingIdService> ids_;
  QuollEnvironment env_;
};

TEST_F(CrossPromoTargetsTest, TrackingUrlImpressionsTryThreeTimesWithoutAWait) {
  DefaultImpressionTarget target;
  // The single scripted 500 is expected to answer all three attempts.
  server_.Script("/imp/a", {{500, "down"}});
  auto result =
      Run([&](auto done) { target.ExecuteImpression(AdUnit::Banner, Ad(server_.Url("/imp/a")), done); });
  // An empty result means the call did not end in time, which differs from ending with false; it
  // must be ruled out before the value is read.
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_EQ(server_.Requests("/imp/a").size(), 3u);
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "[cp] Can't execute impression request on attempt " +
                                                             std::to_string(i) + " of 3."));
  // A second success ends it; an ad without a URL is not its own and sends nothing.
  server_.Script("/imp/b", {{503, ""}, {200, ""}});
  result = Run([&](auto done) { target.ExecuteImpression(AdUnit::Banner, Ad(server_.Url("/imp/b")), done); });
  EXPECT_EQ(result, std::optional<bool>(true));
  EXPECT_EQ(server_.Requests("/imp/b").size(), 2u);
  // Counts requests on all paths, so the comparison below would also catch one sent to an
  // unexpected address.
  const size_t all = server_.Requests().size();
  EXPECT_EQ(Run([&](auto done) { target.ExecuteImpression(AdUnit::Banner, Ad(), done); }),
            std::optional<bool>(false));
  EXPECT_EQ(server_.Requests().size(), all);
}

// The two consents act differently. Analytics stops the event only when Denied, so Unknown still
// sends. For the identifier it is Unknown that stops the event, while Denied lets it go out with
// the zero identifier.
TEST_F(CrossPromoTargetsTest, QuollEventFollowsTheConsents) {
  struct Case {
    ConsentStatus analytics, identifier;
    bool sent;
    bool realId;
  } cases[] = {
      {ConsentStatus::Granted, ConsentStatus::Granted, true, true},
      {ConsentStatus::Unknown, ConsentStatus::Denied, true, false},
      {ConsentStatus::Granted, ConsentStatus::Denied, true, false},
      {ConsentStatus::Denied, ConsentStatus::Granted, false, false},
      {ConsentStatus::Granted, ConsentStatus::Unknown, false, false},
  };
  // The identifier was fetched while granted; a later denial must not send it.
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  auto target = QuollTarget();
  engine_.Step();
  // Without a fetched identifier the zero cases below would pass even if the target ignored a
  // denial.
  ASSERT_EQ(target->Idfa(), ids_->answer.Id);
  for (const auto& c : cases) {
    SCOPED_TRACE(Privacy::ToString(c.analytics) + "/" + Privacy::ToString(c.identifier));
    // Written straight into the map rather than through Change, so no notification is raised: the
    // target has to look up the statuses when it handles the event.
    consent_->statuses[ConsentType::Analytics] = c.analytics;
    consent_->statuses[ConsentType::AdvertisingIdentifier] = c.identifier;
    // The cases share one server and its requests add up, so each is measured from its own start:
    // the total goes 1, 2, 3 and then stays at 3 for the two unsent ones.
    const size_t before = server_.Requests("/api/event").size();
    auto result = Run([&](auto done) { target->ExecuteImpression(AdUnit::Interstitial, Ad(), done); });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.sent);
    auto events = server_.Requests("/api/event");
    ASSERT_EQ(events.size(), before + (c.sent ? 1 : 0));
    if (c.sent) {
      gm::Json body = gm::Json::parse(events.back().body);
      EXPECT_EQ(body["tracking_idfa"], c.realId ? ids_->answer.Id : kZero);
    }
  }
}

// Each ad has the placement identifier "default", so the expected "banner", "interstitial" and
// "rewarded" show that the placement name follows the ad unit.
TEST_F(CrossPromoTargetsTest, QuollEventBodyAndItsOneAttempt) {
  consent_->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
  auto target = QuollTarget();
  engine_.Step();
  struct Case {
    AdUnit unit;
    const char* placement;
  } cases[] = {{AdUnit::EmbeddedSquare, "default"},
               {AdUnit::Banner, "banner"},
               {AdUnit::Interstitial, "interstitial"},
               {AdUnit::Rewarded, "rewarded"}};
  for (const auto& c : cases) {
    auto ad = Ad({}, server_.Url("/click/x"));
    ASSERT_EQ(Run([&](auto done) { target->ExecuteImpression(c.unit, ad, done); }),
              std::optional<bool>(true));
    auto request = server_.Requests("/api/event").back();
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
    // The whole object is compared, so a missing or additional field fails too. The tracking_idfv
    // field has to be present with a null value.
    gm::Json expected = {{"tracking_idfa", ids_->answer.Id},    {"tracking_idfv", nullptr},
                         {"app_id", "com.tarnwick.gearmend"},   {"event_type", "display"},
                         {"placement_name", c.placement},       {"promoted_app_name", "Promoted"},
                         {"promoted_app_id", "com.t.promoted"}, {"promoted_app_type", "game"},
                         {"url", server_.Url("/click/x")},      {"asset", server_.Url("/i.mp4")}};
    EXPECT_EQ(gm::Json::parse(request.body), expected);
  }
  // An ad with its own impression URL is not the Quoll target's.
  const size_t before = server_.Requests().size();
  EXPECT_EQ(Run([&](auto done) { target->ExecuteImpression(AdUnit::Banner, Ad(server_.Url("/imp")), done); }),
            std::optional<bool>(false));
  EXPECT_EQ(server_.Requests().size(), before);

  // A server error: one post, never retried, handled; the logged payload, and the answer that echoes it,
  // have the identifier masked.
  server_.Script("/api/event", {{500, "refused for " + ids_->answer.Id}});
  // Handled means true even though the server refused, so a failed event is not passed on to
  // another target.
  EXPECT_EQ(Run([&](auto done) { target->ExecuteImpression(AdUnit::Banner, Ad(), done); }),
            std::optional<bool>(true));
  test::StepFor(engine_, 1.0);
  // The count was taken before the declined ad, which sent nothing, so the one additional request
  // is the refused event. The second of stepping above gives a retry time to show up.
  EXPECT_EQ(server_.Requests().size(), before + 1);
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Error, "[quoll] Impression event failed server-side.\nHttp code:500"));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "\"tracking_idfa\":\"<advertising id>\""));
  // Looks through every captured line, including those from the successful events earlier in this
  // test.
  for (const auto& l : console_.Lines()) EXPECT_EQ(l.text.find(ids_->answer.Id), std::string::npos) << l.text;
}

TEST_F(CrossPromoTargetsTest, QuollTargetFetchesOnGrantAndStopsListeningAtDeinitialize) {
  auto target = QuollTarget();
  EXPECT_EQ(ids_->asked, 0);
  EXPECT_EQ(target->Idfa(), kZero);
  // The target is already listening, but a change of the analytics consent alone must not make it
  // ask for the identifier.
  consent_->Change(ConsentType::Analytics, ConsentStatus::Granted);
  EXPECT_EQ(ids_->asked, 0);
  consent_->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
  engine_.Step();
  EXPECT_EQ(ids_->asked, 1);
  EXPECT_EQ(target->Idfa(), ids_->answer.Id);
  EXPECT_EQ(consent_->ConsentStatusChanged.Count(), 1u);
  target->Deinitialize();
  EXPECT_EQ(consent_->ConsentStatusChanged.Count(), 0u);
  target.reset();
  // A subscription left behind would now call into a destroyed target. The count staying at 1
  // shows that this grant reaches nobody.
  consent_->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
  EXPECT_EQ(ids_->asked, 1);
}

// Store pages are matched by host, subdomains included, and become market addresses that keep
// their query. Relative locations are resolved against the click address. An answer without a
// usable redirect opens the click address itself, written {click} in the table because it is only
// known inside the loop.
TEST_F(CrossPromoTargetsTest, RedirectTargetOpensWhereTheLocationLeads) {
  struct Case {
    const char* name;
    Server::Answer answer;
    std::string opened;  // empty: nothing opened
  } cases[] = {
      {"store page",
       {302, "", {{"Location", "https://play.google.com/store/apps/details?id=com.t.a&referrer=x"}}},
       "market://details?id=com.t.a&referrer=x"},
      {"store subdomain",
       {302, "", {{"Location", "https://eu.play.google.com/store/apps/details?id=c"}}},
       "market://details?id=c"},
      {"relative", {302, "", {{"Location", "/landing/page?id=b"}}}, server_.Url("/landing/page?id=b")},
      {"relative to the path", {302, "", {{"Location", "next?id=b"}}}, server_.Url("/click/next?id=b")},
      {"store name inside another host",
       {302, "", {{"Location", "https://play.google.com.evil.example/d?id=d"}}},
       "https://play.google.com.evil.example/d?id=d"},
      {"store name in the path",
       {302, "", {{"Location", "https://evil.example/play.google.com?id=e"}}},
       "https://evil.example/play.google.com?id=e"},
      {"store scheme", {302, "", {{"Location", "market://details?id=f"}}}, "market://details?id=f"},
      {"file", {302, "", {{"Location", "file:///sdcard/secret.txt"}}}, ""},
      {"intent", {302, "", {{"Location", "intent://scan/#Intent;scheme=zxing;end"}}}, ""},
      {"no redirect", {200, "ok"}, "{click}"},
      {"redirect without Location", {302, ""}, "{click}"},
  };
  RedirectAndOpenStoreClickTarget target;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own path, so its script and request count stay apart from the others. The
    // fourth case uses /click/3, from which "next?id=b" leads to /click/next?id=b.
    const std::string click = server_.Url("/click/" + std::to_string(n++));
    // Cutting off the server's base address leaves the path, which is the key for scripts and
    // requests.
    server_.Script(click.substr(server_.Url().size()), {c.answer});
    const size_t before = gm::UrlOpener::Opened().size();
    auto result = Run([&](auto done) { target.ExecuteClick(AdUnit::Interstitial, Ad({}, click), done); });
    // Refused addresses count as handled too, so no later target gets the click.
    EXPECT_EQ(result, std::optional<bool>(true));
    auto opened = OpenedSince(before);
    if (c.opened.empty()) {
      EXPECT_TRUE(opened.empty()) << opened.front();
      EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "[cp] Refused to open"));
    } else {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], c.opened == "{click}" ? click : c.opened);
    }
    EXPECT_EQ(server_.Requests(click.substr(server_.Url().size())).size(), 1u)
        << "the redirect is not followed";
  }
}

TEST_F(CrossPromoTargetsTest, RedirectTargetLeavesOtherClicksToTheNextTarget) {
  RedirectAndOpenStoreClickTarget target;
  const size_t before = gm::UrlOpener::Opened().size();
  struct Case {
    const char* name;
    DisplayedAdInfo ad;
  } cases[] = {
      {"alternative URL", Ad({}, server_.Url("/click/a"), "https://alt.example/a")},
      {"no tracking URL", Ad()},
      {"tracker down", Ad({}, "http://127.0.0.1:1/click")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run([&](auto done) { target.ExecuteClick(AdUnit::Banner, c.ad, done); }),
              std::optional<bool>(false));
  }
  // An ad with an alternative address is declined before any request, which leaves the ping to the
  // target that takes the click.
  EXPECT_EQ(server_.Requests("/click/a").size(), 0u);
  EXPECT_TRUE(OpenedSince(before).empty());

  // A stalled tracker gives up within the short time-out.
  CrossPromoHttp::SetTimeout(std::chrono::milliseconds(300));
  server_.Script("/click/stall", {Server::Answer::Stall()});
  const auto start = std::chrono::steady_clock::now();
  auto result =
      Run([&](auto done) { target.ExecuteClick(AdUnit::Banner, Ad({}, server_.Url("/click/stall")), done); },
          std::chrono::seconds(3));
  // False shows that the target gave up by itself; had Run reached its limit first, the result
  // would be empty.
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // So does one that keeps the connection busy with a byte now and then.
  server_.Script("/click/trickle", {Server::Answer::Trickle()});
  // Bytes keep arriving here, so a time-out that only measured silence would not end the request;
  // the limit has to cover the request as a whole.
  result = Run(
      [&](auto done) { target.ExecuteClick(AdUnit::Banner, Ad({}, server_.Url("/click/trickle")), done); },
      std::chrono::seconds(3));
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_EQ(server_.Requests("/click/trickle").size(), 1u);
}

TEST_F(CrossPromoTargetsTest, DefaultClickTargetOpensTheAlternativeOrTheTrackingUrl) {
  DefaultClickTarget target;
  // The redirect leads back to this server, so the followed ping can be counted at /landed.
  server_.Script("/click/t", {{302, "", {{"Location", "{base}/landed"}}}});
  server_.Script("/landed", {{200, "ok"}});
  size_t before = gm::UrlOpener::Opened().size();
  EXPECT_EQ(Run([&](auto done) {
              target.ExecuteClick(AdUnit::Rewarded, Ad({}, server_.Url("/click/t"), "https://alt.example/r"),
                                  done);
            }),
            std::optional<bool>(true));
  EXPECT_EQ(OpenedSince(before), std::vector<std::string>{"https://alt.example/r"});
  // Checked right after Run with no further steps, so the test relies on the target reporting only
  // once the ping has reached the server.
  EXPECT_EQ(server_.Requests("/click/t").size(), 1u);
  EXPECT_EQ(server_.Requests("/landed").size(), 1u) << "the tracking ping follows its redirects";

  before = gm::UrlOpener::Opened().size();
  EXPECT_EQ(
      Run([&](auto done) { target.ExecuteClick(AdUnit::Rewarded, Ad({}, server_.Url("/click/u")), done); }),
      std::optional<bool>(true));
  // With no alternative, the tracking address is what gets opened.
  EXPECT_EQ(OpenedSince(before), std::vector<std::string>{server_.Url("/click/u")});
  EXPECT_EQ(Run([&](auto done) { target.ExecuteClick(AdUnit::Rewarded, Ad(), done); }),
            std::optional<bool>(false));

  // Addresses of other schemes are never handed to the system.
  before = gm::UrlOpener::Opened().size();
  EXPECT_EQ(
      Run([&](auto done) { target.ExecuteClick(AdUnit::Rewarded, Ad({}, {}, "file:///etc/passwd"), done); }),
      std::optional<bool>(true));
  EXPECT_TRUE(OpenedSince(before).empty());
}

// A waterfalls source that does nothing, so the service can start while the test's own calls
// supply the events.
class SilentSource : public IWaterfallsSource {
 public:
  void Initialize(ControllerLookup) override {}
  void Deinitialize() override {}
};

// The registered targets as the service runs them, highest priority first, until one takes the event.
TEST_F(CrossPromoTargetsTest, TheServiceOffersEachEventToItsTargetsInPriorityOrder) {
  // The config refers to the source by this name, so it must be registered before the service is
  // initialized.
  TypeBuilder<SilentSource>("Tests.SilentSource").Implements<IWaterfallsSource>();
  auto config = std::make_shared<CrossPromoConfigNode>();
  config->waterfallsSource = "Tests.SilentSource";
  CrossPromoService service;
  service.SetConfigForTests(config);
  service.Initialize();
  ASSERT_TRUE(service.HasStarted());
  // Answers come from the network thread, whose pace a loaded machine sets: wait for what is expected (with a
  // generous budget), then a little longer so that a surplus request would show.
  auto drain = [&](const std::function<bool()>& expected) {
    test::StepUntil(engine_, expected, 30.0);
    test::StepFor(engine_, 1.0);
  };
  const std::string noTarget = "[cp] Could not find suitable target for impression!";

  // An impression URL answered at once: one request, no Quoll event.
  server_.Script("/imp/ok", {{204, ""}});
  service.ExecuteImpression(AdUnit::Banner, Ad(server_.Url("/imp/ok")));
  drain([&] { return !server_.Requests("/imp/ok").empty(); });
  EXPECT_EQ(server_.Requests("/imp/ok").size(), 1u);
  // Failing three times: the Quoll target declines an ad with its own URL, and no target is found.
  server_.Script("/imp/down", {{500, ""}});
  service.ExecuteImpression(AdUnit::Banner, Ad(server_.Url("/imp/down")));
  // Waits for the warning rather than the third request, because the warning comes only after the
  // Quoll target has declined as well.
  drain([&] { return console_.Contains(gm::LogLevel::Warning, noTarget); });
  EXPECT_EQ(server_.Requests("/imp/down").size(), 3u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, noTarget));
  EXPECT_TRUE(server_.Requests("/api/event").empty());

  // A click with an alternative URL: the redirect target declines, the default one opens it and pings.
  const size_t before = gm::UrlOpener::Opened().size();
  bool done = false;
  service.ExecuteClickAsync(AdUnit::Interstitial, Ad({}, server_.Url("/click/alt"), "https://alt.example/x"),
                            [&] { done = true; });
  ASSERT_TRUE(test::StepUntil(
      engine_, [&] { return done; }, 5));
  EXPECT_EQ(OpenedSince(before), std::vector<std::string>{"https://alt.example/x"});
  EXPECT_EQ(server_.Requests("/click/alt").size(), 1u);
  service.Deinitialize();
  // The registry outlives the test, so the name is taken out again, after the service that used it
  // has been shut down.
  TypeRegistry::Unregister("Tests.SilentSource");
}

}  // namespace
}  // namespace Halvix::CrossPromo
