/*
 * Runs the cross-promotion service from a configuration to the ads it serves. At Initialize the
 * service creates the waterfall source named in the configuration and gives it a lookup for the
 * unit controllers; the test source keeps that lookup, so tests can feed waterfalls as the server
 * would. Setting a waterfall fills queues per placement and requests media from a fake assets
 * service, whose answers each test releases by hand. The checks then follow which game is served
 * next, and how impressions, installed games and bad configuration change that. Configuration and
 * installed games have to be set before Initialize.
 */
#include "kit/halvix/crosspromo/CrossPromoService.h"

#include <gtest/gtest.h>

#include "FakeAssetsService.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "platform/android/JavaClass.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/natives/Natives.h"
#include "platform/android/natives/PackageManagerNative.h"
#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"

namespace Halvix::CrossPromo {
namespace {

// Stands in for the waterfall server's source: keeps the controller lookup for the test to feed.
class TestWaterfallsSource : public IWaterfallsSource {
 public:
  // Static because the service creates the source itself from its type name, so a test never holds
  // the instance.
  static inline ControllerLookup lookup;
  static inline int deinitialized = 0;
  void Initialize(ControllerLookup getAdController) override { lookup = std::move(getAdController); }
  void Deinitialize() override { ++deinitialized; }
};

// Impression targets: the first (highest priority) throws, the second declines, the third takes it.
struct Log_ {
  // Shared by the three targets, which the service also creates by type; the fixture clears it
  // before each test.
  static inline std::vector<std::string> calls;
};
class ThrowingTarget : public IImpressionTarget {
 public:
  int32_t Priority() const override { return 50; }
  void ExecuteImpression(AdUnit, const DisplayedAdInfo&, std::function<void(bool)>) override {
    Log_::calls.push_back("throwing");
    // Leaves without calling done, so the service has to treat the exception itself as a refusal
    // and go on to the next target.
    throw std::runtime_error("target down");
  }
};
class DecliningTarget : public IImpressionTarget {
 public:
  int32_t Priority() const override { return 0; }
  void ExecuteImpression(AdUnit, const DisplayedAdInfo&, std::function<void(bool)> done) override {
    Log_::calls.push_back("declining");
    done(false);
  }
};
class TakingTarget : public IImpressionTarget {
 public:
  int32_t Priority() const override { return -10; }
  void ExecuteImpression(AdUnit, const DisplayedAdInfo& info, std::function<void(bool)> done) override {
    Log_::calls.push_back("taking " + info.promotedAppId);
    done(true);
  }
};

DisplayedAdInfo Info(std::string placement, std::string app = {}) {
  DisplayedAdInfo info;
  info.placementIdentifier = std::move(placement);
  info.promotedAppId = std::move(app);
  return info;
}
AdFilterArgs Args(std::string bundle) {
  AdFilterArgs a;
  a.bundleId = std::move(bundle);
  return a;
}

// An empty host means that the entry has no page and needs only its video.
WaterfallEntry Entry(std::string id, std::string placement, std::string host = {}) {
  WaterfallEntry e;
  e.internalId = id;
  e.displayName = "Game " + id;
  e.targetPlacement = std::move(placement);
  e.hostAssetUrl = std::move(host);
  e.contentAssetsUrl["video"] = "http://h/" + id + ".mp4";
  return e;
}

class CrossPromoServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gm::android::Natives::Install();
    // Registers the source under the name the configuration uses, once for all tests of the suite.
    TypeBuilder<TestWaterfallsSource>("Tests.TestWaterfallsSource").Implements<IWaterfallsSource>();
  }
  void SetUp() override {
    Log_::calls.clear();
    TestWaterfallsSource::lookup = {};
    config_ = std::make_shared<CrossPromoConfigNode>();
    config_->waterfallsSource = "Tests.TestWaterfallsSource";
    // Configuration and the fake's lookup are put in place here, but Initialize is left to each
    // test, so that it can still change the configuration first.
    service_.SetConfigForTests(config_);
    service_.DownloadManager().SetServiceLookup(
        [this] { return std::shared_ptr<Assets::IAssetsService>(&fake_, [](auto*) {}); });
  }
  // The targets are registered by a single test; removing them keeps the services of later tests
  // from finding them. The names are removed after every test, registered or not.
  void TearDown() override {
    for (const char* t : {"Tests.ThrowingTarget", "Tests.DecliningTarget", "Tests.TakingTarget"})
      TypeRegistry::Unregister(t);
  }
  // Usable only after Initialize, which sets the lookup; SetUp empties it again. The result is
  // dereferenced unchecked, so the unit must be a valid one.
  IAdUnitController& Unit(AdUnit u) { return *TestWaterfallsSource::lookup(u); }
  // Returns the id of the element that would be served, or "-" when none is ready. It does not
  // move the queue on by itself: an impression or AdvanceQueue does.
  std::string Next(AdUnit unit, const std::string& placement, bool host = false) {
    auto e = service_.GetController(unit)->GetNextReadyQueueElement(placement, host, true);
    return e ? e->internalIdentifier : "-";
  }
  // Fits entries built by Entry, whose video address is formed from the id in the same way.
  void Arrive(const std::string& id) { fake_.Finish("http://h/" + id + ".mp4", true); }

  gm::Engine engine_;
  ConsoleCapture console_;
  test::FakeAssetsService fake_;
  std::shared_ptr<CrossPromoConfigNode> config_;
  CrossPromoService service_;
};

TEST_F(CrossPromoServiceTest, QueuesRotatePerPlacementInWaterfallOrder) {
  service_.Initialize();
  ASSERT_TRUE(TestWaterfallsSource::lookup);
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded));
  // Cached addresses are answered inside the request, so the games are ready as soon as the
  // waterfall is set.
  for (const char* id : {"a", "b", "c", "x"}) fake_.cached.insert(std::string("http://h/") + id + ".mp4");
  Unit(AdUnit::Rewarded)
      .SetWaterfallsData(
          {Entry("a", "default"), Entry("x", "shop"), Entry("b", "default"), Entry("c", "default")});
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "[CP] Received waterfalls for Rewarded. Entries: 4"));
  EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Rewarded));
  std::vector<std::string> served;
  for (int i = 0; i < 4; ++i) {
    served.push_back(Next(AdUnit::Rewarded, "default"));
    // The impression moves the queue on by one. Four rounds over three games give a, b, c and then
    // a again, while the queue for "shop" stays on x.
    service_.ExecuteImpression(AdUnit::Rewarded, Info("default"));
  }
  EXPECT_EQ(served, (std::vector<std::string>{"a", "b", "c", "a"}));
  EXPECT_EQ(Next(AdUnit::Rewarded, "shop"), "x");
  // An empty placement name is not read as "default": it has no ad even though the unit has some.
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded, ""));
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded, "elsewhere"));
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Banner));
  EXPECT_EQ(service_.GetAd(AdUnit::Banner), nullptr);
  // A value outside the enumeration gets no controller and an error line instead of an invalid
  // access.
  EXPECT_EQ(service_.GetController(static_cast<AdUnit>(7)), nullptr);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Parameter 'adUnit'"));
}

TEST_F(CrossPromoServiceTest, SkippedGameIsServedFirstOnceItsMediaArrives) {
  // Lets all three games be requested at once, so that b is ready and a is on its way when the
  // first game is asked for.
  config_->rewardedConfiguration.adsDownloadedInAdvance = 3;
  service_.Initialize();
  fake_.cached.insert("http://h/b.mp4");
  Unit(AdUnit::Rewarded).SetWaterfallsData({Entry("a", "p"), Entry("b", "p"), Entry("c", "p")});
  // Asking whether an ad is there changes nothing: the check is read-only.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Rewarded, "p"));
  EXPECT_EQ(Next(AdUnit::Rewarded, "p"), "b");  // a is still downloading: recorded as not ready
  EXPECT_EQ(Next(AdUnit::Rewarded, "p"), "b");
  Arrive("a");
  EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Rewarded, "p"));
  EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Rewarded, "p"));
  // The game passed over earlier is served as soon as its media arrives, ahead of b. After that
  // one turn the queue continues with b, where it stood.
  EXPECT_EQ(Next(AdUnit::Rewarded, "p"), "a");
  EXPECT_EQ(Next(AdUnit::Rewarded, "p"), "b");
}

TEST_F(CrossPromoServiceTest, PrefetchFetchesAheadAndNeitherRunningNorFailedDownloadsStallTheQueue) {
  service_.Initialize();
  // The square prefetches two by default: two downloads for its first two games, none for the third.
  Unit(AdUnit::EmbeddedSquare)
      .SetWaterfallsData({Entry("a", "p"), Entry("b", "p"), Entry("c", "p"), Entry("d", "p")});
  EXPECT_EQ(fake_.asked, (std::vector<std::string>{"http://h/a.mp4", "http://h/b.mp4"}));
  // Each step moves past running and failed downloads to the next game that needs one, asking once.
  fake_.Finish("http://h/a.mp4", false);
  // With a failed and b still running, the step finds c as the next game to fetch; the following
  // step finds d. The third finds nothing new, so the total stays at four requests.
  service_.GetController(AdUnit::EmbeddedSquare)->AdvanceQueue("p");
  EXPECT_EQ(fake_.asked.back(), "http://h/c.mp4");
  service_.GetController(AdUnit::EmbeddedSquare)->AdvanceQueue("p");
  EXPECT_EQ(fake_.asked.back(), "http://h/d.mp4");
  service_.GetController(AdUnit::EmbeddedSquare)->AdvanceQueue("p");
  EXPECT_EQ(fake_.asked.size(), 4u);
  EXPECT_EQ(service_.DownloadManager().RequestCount(), 4u);
  Arrive("c");
  EXPECT_EQ(Next(AdUnit::EmbeddedSquare, "p"), "c");  // a failed for good, b is still coming
}

// Games that are already on the device are left out both when downloading and when serving. Of the
// placement's three games only com.maker.b is fetched, and it is served each time however often
// the queue moves.
TEST_F(CrossPromoServiceTest, InstalledGamesAreSkippedAndNeverDownloaded) {
  gm::android::NativeSettings::Current().installedApps = {"com.maker.a", "com.maker.c"};
  config_->rewardedConfiguration.adsDownloadedInAdvance = 3;
  service_.Initialize();
  Unit(AdUnit::Rewarded)
      .SetWaterfallsData({Entry("com.maker.a", "p"), Entry("com.maker.b", "p"), Entry("com.maker.c", "p"),
                          Entry("com.maker.a", "only")});
  EXPECT_EQ(fake_.asked, (std::vector<std::string>{"http://h/com.maker.b.mp4"}));
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded, "p"));  // media not there yet
  Arrive("com.maker.b");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Next(AdUnit::Rewarded, "p"), "com.maker.b");
    service_.GetController(AdUnit::Rewarded)->AdvanceQueue("p");
  }
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded, "only"));
  EXPECT_FALSE(service_.CanShowAd(Args("com.maker.a")));
  EXPECT_TRUE(service_.CanShowAd(Args("com.maker.b")));
  // A failing package-manager query lets the ad through.
  gm::android::JavaClass::Undefine(gm::android::PackageManagerNative::HostClassName);
  EXPECT_TRUE(service_.CanShowAd(Args("com.maker.a")));
  // The natives are installed once for the whole suite, so the class has to be put back for the
  // tests that follow.
  gm::android::PackageManagerNative::Register();
  EXPECT_FALSE(service_.CanShowAd(Args("com.maker.a")));
}

// Readiness depends on what is asked for. An entry without a page counts as available through its
// video alone, yet is not served to a caller that needs a page; an entry with a page needs both
// files.
TEST_F(CrossPromoServiceTest, HostPagesCountWhereTheUnitAsksForThem) {
  fake_.cached.insert("http://h/a.mp4");
  service_.Initialize();
  Unit(AdUnit::Interstitial).SetWaterfallsData({Entry("a", "default")});
  EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Interstitial));
  EXPECT_EQ(Next(AdUnit::Interstitial, "default", true), "-");
  // A host page is downloaded with the video (both at the queues' priority) and both must be there.
  service_.DownloadManager().SetMaximumActiveDownloads(0);
  Unit(AdUnit::Banner).SetWaterfallsData({Entry("b", "default", "http://h/page.html")});
  EXPECT_EQ(service_.DownloadManager().QueuedPriority("http://h/b.mp4"), 2.0f);
  EXPECT_EQ(service_.DownloadManager().QueuedPriority("http://h/page.html"), 2.0f);
  service_.DownloadManager().SetMaximumActiveDownloads(3);  // the waiting ones start at once
  fake_.Finish("http://h/b.mp4", true);
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Banner));
  fake_.Finish("http://h/page.html", true);
  EXPECT_TRUE(service_.IsAdAvailable(AdUnit::Banner));
  EXPECT_EQ(Next(AdUnit::Banner, "default", true), "b");
  // An empty waterfall makes the unit available with nothing in it.
  Unit(AdUnit::Banner).SetWaterfallsData({});
  EXPECT_TRUE(service_.GetController(AdUnit::Banner)->IsAvailable());
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Banner));
}

TEST_F(CrossPromoServiceTest, ANewWaterfallOrDeinitializeDropsElementsWhileTheirDownloadsRun) {
  service_.Initialize();
  Unit(AdUnit::Rewarded).SetWaterfallsData({Entry("a", "p")});
  // Holds the element weakly, so that expired() shows whether anything else, such as the running
  // download, keeps it alive.
  std::weak_ptr<AdData> old = service_.GetController(AdUnit::Rewarded)->Queue("p")->queue[0];
  Unit(AdUnit::Rewarded).SetWaterfallsData({Entry("b", "p")});
  EXPECT_TRUE(old.expired());
  Arrive("a");  // the old element is gone; nothing to write into
  service_.Deinitialize();
  EXPECT_EQ(TestWaterfallsSource::deinitialized, 1);
  EXPECT_EQ(service_.WaterfallsSource(), nullptr);
  // This answer arrives after Deinitialize and must not bring an ad back.
  Arrive("b");
  EXPECT_FALSE(service_.IsAdAvailable(AdUnit::Rewarded, "p"));
}

// The targets are registered as throwing, taking, declining but called as throwing, declining,
// taking: the order follows their priorities 50, 0 and -10 and not their registration.
TEST_F(CrossPromoServiceTest, ImpressionGoesToTheFirstTargetThatTakesIt) {
  TypeBuilder<ThrowingTarget>("Tests.ThrowingTarget").Implements<IImpressionTarget>();
  TypeBuilder<TakingTarget>("Tests.TakingTarget").Implements<IImpressionTarget>();
  TypeBuilder<DecliningTarget>("Tests.DecliningTarget").Implements<IImpressionTarget>();
  service_.Initialize();
  ASSERT_EQ(service_.ImpressionTargets().size(), 3u);
  service_.ExecuteImpression(AdUnit::Banner, Info("p", "com.x"));
  EXPECT_EQ(Log_::calls, (std::vector<std::string>{"throwing", "declining", "taking com.x"}));
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Warning, "[cp] Error when processing impression.\ntarget down"));
  bool clicked = false;
  // No click target is registered, yet the callback must still run, or a caller waiting for the
  // click to end would wait for ever.
  service_.ExecuteClickAsync(AdUnit::Banner, {}, [&] { clicked = true; });
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Warning, "[cp] Could not find suitable target for invoking click!"));
}

// An empty name, an unknown name and a type that is not a source each leave the service without a
// source and not started, with an error in the log. Queries then answer that there is no ad.
TEST_F(CrossPromoServiceTest, ConfigurationErrorsLeaveTheServiceWithoutSource) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {{"", "The waterfall source is not set!"},
               {"Tests.NoSuchSource", "is not assignable to IWaterfallsSource!"},
               {"Halvix.CrossPromo.CrossPromoConfigNode", "is not assignable to IWaterfallsSource!"}};
  for (auto c : cases) {
    // Each case uses a service of its own, because the fixture's already has a valid
    // configuration.
    CrossPromoService service;
    auto config = std::make_shared<CrossPromoConfigNode>();
    config->waterfallsSource = c.source;
    config->maximumConcurrentDownloads = 5;
    service.SetConfigForTests(config);
    service.Initialize();
    EXPECT_EQ(service.WaterfallsSource(), nullptr) << c.source;
    EXPECT_FALSE(service.HasStarted());
    EXPECT_TRUE(service.IsInitialized());  // the kit's start goes on without cross-promotion
    // The download limit from the configuration is applied even though the source could not be
    // created.
    EXPECT_EQ(service.DownloadManager().MaximumActiveDownloads(), 5);
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, c.message)) << c.source;
    EXPECT_FALSE(service.IsAdAvailable(AdUnit::EmbeddedSquare));
  }
}

}  // namespace
}  // namespace Halvix::CrossPromo

namespace Halvix::CrossPromo {
namespace {

// Follows the list of installed games from JSON text through the native settings to the ad filter,
// which refuses a listed game and allows another.
TEST(InstalledAppsSettings, TheSettingsFileFillsThePackageManager) {
  gm::Engine engine;
  std::string error;
  ASSERT_TRUE(gm::Settings::LoadText(R"({"installed_apps": ["com.maker.one", "com.maker.two"]})", error))
      << error;
  // Loading the text alone does not change the settings in use; they are built from it and
  // assigned here, before the filter asks.
  gm::android::NativeSettings::Current() = gm::android::NativeSettings::FromSettings();
  gm::android::Natives::Install();
  LocalAdFilter filter;
  AdFilterArgs args;
  args.bundleId = "com.maker.two";
  EXPECT_FALSE(filter.CanShowAd(args));
  args.bundleId = "com.maker.three";
  EXPECT_TRUE(filter.CanShowAd(args));
  gm::Settings::Reset();
}

}  // namespace
}  // namespace Halvix::CrossPromo

#include "kit/halvix/crosspromo/Banner.h"
#include "kit/halvix/crosspromo/EmbeddedSquare.h"
#include "kit/halvix/crosspromo/Interstitial.h"
#include "kit/halvix/crosspromo/Rewarded.h"

namespace Halvix::CrossPromo {
namespace {

// Each unit serves its own queue, and the service hands out the unit's own ad class.
TEST_F(CrossPromoServiceTest, EachUnitServesItsOwnQueueAsItsAdClass) {
  service_.Initialize();
  const char* units[] = {"square", "banner", "interstitial", "rewarded"};
  // The index is cast to AdUnit, so the names above must stand in the order of the enumeration's
  // values, or the class checks below would get the wrong game.
  for (int u = 0; u < 4; ++u) {
    std::string id = units[u];
    fake_.cached.insert("http://h/" + id + ".mp4");
    fake_.cached.insert("http://h/" + id + ".html");
    Unit(static_cast<AdUnit>(u)).SetWaterfallsData({Entry(id, "default", "http://h/" + id + ".html")});
  }
  // The ad class chosen here decides which unit is asked. Without a placement the request goes to
  // "default", where the entries were put.
  auto square = service_.GetAd<EmbeddedSquare>();
  auto banner = service_.GetAd<Banner>();
  auto interstitial = service_.GetAd<Interstitial>("default");
  auto rewarded = service_.GetAd<Rewarded>();
  ASSERT_TRUE(square && banner && interstitial && rewarded);
  EXPECT_EQ(square->currentlyDisplayedAdInfo().promotedAppId, "square");
  EXPECT_EQ(banner->currentlyDisplayedAdInfo().promotedAppId, "banner");
  EXPECT_EQ(interstitial->currentlyDisplayedAdInfo().promotedAppId, "interstitial");
  EXPECT_EQ(rewarded->currentlyDisplayedAdInfo().promotedAppId, "rewarded");
  auto endsWith = [](const std::string& s, const std::string& tail) {
    // The size is compared first, because the subtraction would wrap around for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(interstitial->localHostAssetUrl(), "Temp/interstitial.html"));
  EXPECT_TRUE(endsWith(interstitial->localContentAssetUrl(), "Temp/interstitial.mp4"));
  EXPECT_EQ(service_.GetAd<Banner>("elsewhere"), nullptr);
  // An ad reports its impression through the service, which moves the unit's queue on.
  Unit(AdUnit::Rewarded)
      .SetWaterfallsData({Entry("square", "default", "http://h/square.html"),
                          Entry("banner", "default", "http://h/banner.html")});
  auto first = service_.GetAd<Rewarded>();
  // A successful show reports the impression to the service, which moves the rewarded queue from
  // "square" to "banner". Both games' files are already cached, so the second is ready at once.
  first->OnExecuted(true);
  EXPECT_EQ(service_.GetAd<Rewarded>()->currentlyDisplayedAdInfo().promotedAppId, "banner");
  // Once the service is gone its ads ask nothing of it.
  service_.Deinitialize();
  // The ad outlives the service's work here, so both calls have to return without reaching it.
  first->Impress();
  first->Click();
}

}  // namespace
}  // namespace Halvix::CrossPromo
