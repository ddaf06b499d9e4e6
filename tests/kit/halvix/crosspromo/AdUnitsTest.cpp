// The cross-promotion ad units over the desktop web-view plugin: scripted queues and a scripted service,
// the real plugin stand-in acting by its settings headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/halvix/core/ThreadUtility.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"
#include "kit/halvix/crosspromo/BannerController.h"
#include "kit/halvix/crosspromo/EmbeddedSquareController.h"
#include "kit/halvix/crosspromo/InterstitialController.h"
#include "kit/halvix/crosspromo/RewardedController.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/NativeThread.h"
#include "platform/android/natives/Natives.h"
#include "platform/android/natives/WebViewNative.h"
#include "platform/android/natives/WebViewScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoPlayer.h"
#include "platform/ui/UiEvents.h"

namespace Halvix::CrossPromo {
namespace {

namespace fs = std::filesystem;
using Utility::ThreadUtility;

// A folder with a host page per game and a picture as creative, as the download manager leaves them.
class Media {
 public:
  // The process id in the folder's name keeps test programs running side by side apart. Tests
  // within one program share the name, so each fixture's destructor has to clear the folder before
  // the next one fills it.
  Media() : dir_(fs::temp_directory_path() / ("gm-adunits-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    gm::Texture2D picture(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, gm::Color(0.9f, 0.5f, 0.1f, 1));
    picture.SaveToPNG((dir_ / "creative.png").string());
  }
  ~Media() { fs::remove_all(dir_); }
  // Writes the page afresh on every call and returns its path. The temporary stream closes at the
  // end of its statement, so the file is complete before a view can read it. The title holds an
  // escaped ampersand on purpose: for id "i" the view must report the name "Game & i", which shows
  // that the title was decoded.
  std::string Page(const std::string& id) {
    fs::path p = dir_ / (id + ".html");
    std::ofstream(p) << "<html><head><title>Game &amp; " << id << "</title></head><body></body></html>";
    return p.string();
  }
  std::string Creative() const { return (dir_ / "creative.png").string(); }

 private:
  fs::path dir_;
};

// Records what the ads ask of the service, and on which thread.
struct ScriptedService {
  // Entries read "Unit:app@placement" for impressions and "Unit:app" for clicks, so one comparison
  // checks the unit, the game, the order and the count.
  std::vector<std::string> impressions, clicks;
  // Sticky: one call from another thread sets it for the rest of the test, whatever thread the
  // later calls come on.
  bool offMainThread = false;
  bool clicksWait = false;  // a click ends only when the test says
  std::vector<std::function<void()>> pendingClicks;
  // Answers the request for a following ad. While it is empty the service returns no ad; the
  // square tests fill it in.
  std::function<std::shared_ptr<IAd>(AdUnit, const std::string&)> getAd;
  EmbeddedSquareBehaviourOnClick behaviour = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
  // Shared with the controllers through their context. The callbacks set below capture this
  // object's address, so it must stay where it is and outlive the ads that call them.
  std::shared_ptr<AdServices> services = std::make_shared<AdServices>();

  ScriptedService() {
    // Only records. Unlike the real service it does not move the unit's queue on, so a test that
    // wants the next game calls AdvanceQueue itself.
    services->executeImpression = [this](AdUnit unit, const DisplayedAdInfo& info) {
      offMainThread |= !ThreadUtility::IsMainThread();
      impressions.push_back(std::string(AdUnitName(unit)) + ":" + info.promotedAppId + "@" +
                            info.placementIdentifier);
    };
    services->executeClick = [this](AdUnit unit, const DisplayedAdInfo& info, std::function<void()> done) {
      offMainThread |= !ThreadUtility::IsMainThread();
      clicks.push_back(std::string(AdUnitName(unit)) + ":" + info.promotedAppId);
      // A held callback leaves the click unfinished from the ad's point of view, which is how a
      // second click during the first can be tested. Otherwise the click ends before this call
      // returns.
      if (clicksWait)
        pendingClicks.push_back(std::move(done));
      else
        done();
    };
    services->getAd = [this](AdUnit unit, const std::string& placement) {
      return getAd ? getAd(unit, placement) : nullptr;
    };
    services->squareBehaviourOnClick = [this] { return behaviour; };
  }
};

// Builds a waterfall entry with a host page, a picture under the "video" key and a click address.
// The remote addresses serve as plain data here, since Fill puts local paths on the queued
// elements.
WaterfallEntry Entry(const std::string& id, const std::string& placement = "default") {
  WaterfallEntry e;
  e.internalId = id;
  e.displayName = "Game " + id;
  e.targetPlacement = placement;
  e.hostAssetUrl = "http://h/" + id + ".html";
  e.contentAssetsUrl["video"] = "http://h/" + id + ".png";
  e.clickUrl = "http://h/click/" + id;
  return e;
}

class AdUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gm::android::Natives::Install();
    ThreadUtility::InvokeAwaitingCallbacks();  // the dispatcher runs (as the frame host does)
  }
  // Fills a controller's queue from entries, every element's media on the device.
  template <class C>
  void Fill(C& controller, std::vector<WaterfallEntry> entries) {
    // Only the services slot of the context is filled. The order matters: context first, then
    // Initialize, then the waterfall, because the queues walked below exist only once the
    // waterfall is set.
    controller.SetContext({nullptr, nullptr, nullptr, service_.services});
    controller.Initialize();
    controller.SetWaterfallsData(entries);
    for (const auto& placement : controller.Placements())
      for (auto& element : controller.Queue(placement)->queue) {
        // Local paths are written straight onto the queued elements, so the ads are ready to show
        // without any download. A test that wants a broken page changes the path after this call.
        element->SetLocalHostAssetUrl(media_.Page(element->internalIdentifier));
        element->SetLocalContentAssetUrl(media_.Creative());
      }
  }
  // A frame as the game runs it: the natives' thread answered, then the kit's dispatcher pumped.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The order lets an event travel through in a single frame: the engine step advances time,
      // the drain runs what was posted to the native thread, and the last call delivers what that
      // work queued for the main thread.
      engine_.Step();
      gm::android::NativeThread::Drain();
      ThreadUtility::InvokeAwaitingCallbacks();
    }
  }
  template <class Ad>
  std::vector<std::string>& Record(Ad& ad) {
    // Makes one subscriber per event name. All of them append to the fixture's single list, so the
    // order across different events is kept; a test that records several ads in turn clears the
    // list between them.
    auto note = [this](const char* what) {
      return [this, what] {
        offMain_ |= !gm::MainThreadQueue::IsMainThread();
        events_.push_back(what);
      };
    };
    ad.Shown.Subscribe(note("shown"));
    ad.ShowFailed.Subscribe(note("failed"));
    ad.Clicked.Subscribe(note("clicked"));
    ad.Hidden.Subscribe(note("hidden"));
    return events_;
  }

  // Declared first and so destroyed last, after the media folder and the scripted service.
  gm::Engine engine_;
  ConsoleCapture console_;
  Media media_;
  ScriptedService service_;
  std::vector<std::string> events_;
  bool offMain_ = false;
};

// Follows one interstitial from its queue to its removal. The page acts by the web-view settings,
// so after Show the test only runs frames and compares the event list at three moments.
TEST_F(AdUnitsTest, InterstitialPageShowsIsClickedAndClosesWithItsEventsInOrderOnTheMainThread) {
  auto& web = gm::android::NativeSettings::Current().webViews;
  web.click = true;
  web.adSeconds = 2;
  InterstitialController controller;
  Fill(controller, {Entry("com.maker.one")});
  auto ad = std::dynamic_pointer_cast<Interstitial>(controller.GetAdForPlacement("default"));
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->identifier().size(), 36u);
  // The page receives its creative as a JSON object that maps a placeholder to the local file, so
  // the whole string is compared, quotes and braces included.
  EXPECT_EQ(ad->DisplayContent(), R"({"$asset_path_0$":")" + media_.Creative() + R"("})");
  Record(*ad);
  ad->Show();
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info,
                                "[CP] Show interstitial with id " + ad->identifier() + ".\nHost asset "));
  Frames(2);
  // Drawn over the game: the promoted game's name from its page, the creative, a close control.
  auto* view = gm::android::WebViewNative::Current(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->page().name, "Game & com.maker.one");
  gm::Vector2 at;
  EXPECT_TRUE(gm::UiEvents::CenterOf("WebViewInterstitialClose", at));
  EXPECT_TRUE(gm::UiEvents::CenterOf("WebViewInterstitialCreative", at));
  EXPECT_EQ(events_, (std::vector<std::string>{"shown"}));
  // With the two frames before, 62 frames have run, about one second at sixty a second: past the
  // click at half a second, but short of the two seconds at which the page closes.
  Frames(60);  // the settings' click after half a second
  EXPECT_EQ(events_, (std::vector<std::string>{"shown", "clicked"}));
  // Now 182 frames have run, about three seconds, so the closing time has passed with a good
  // margin.
  Frames(120);  // closed by itself after its two seconds
  EXPECT_EQ(events_, (std::vector<std::string>{"shown", "clicked", "hidden"}));
  EXPECT_EQ(service_.impressions, (std::vector<std::string>{"Interstitial:com.maker.one@default"}));
  EXPECT_EQ(service_.clicks, (std::vector<std::string>{"Interstitial:com.maker.one"}));
  EXPECT_FALSE(offMain_);
  EXPECT_FALSE(service_.offMainThread);  // the queue work the impression does stays on the main thread
  // Closing the page ends the ad for good: it is marked destroyed, leaves the controller's
  // registry and its native view is gone. An interstitial is thus good for one show.
  EXPECT_TRUE(ad->isDestroyed());
  EXPECT_EQ(controller.LiveAds(), 0u);
  EXPECT_EQ(gm::android::WebViewNative::Current(1), nullptr);
}

// Runs the same page twice, once with no early closing and once closing early for certain, and
// expects the reward only in the first round. The events are the same in both; only the result
// differs.
TEST_F(AdUnitsTest, RewardedPageRewardsOnlyWhenOpenForItsDuration) {
  struct Case {
    double earlyCloseRate;
    bool granted;
  } cases[] = {{0, true}, {1, false}};
  for (auto c : cases) {
    auto& web = gm::android::NativeSettings::Current().webViews;
    // One second is 60 frames, so the 80 frames run below cover the full duration when nothing
    // closes the page early.
    web.adSeconds = 1;
    web.earlyCloseRate = c.earlyCloseRate;
    RewardedController controller;
    Fill(controller, {Entry("com.maker.r")});
    auto ad = std::dynamic_pointer_cast<Rewarded>(controller.GetAdForPlacement("default"));
    ASSERT_TRUE(ad);
    // The list belongs to the fixture, so the first round's events would otherwise show up in the
    // second comparison.
    events_.clear();
    Record(*ad);
    std::vector<bool> results;
    // Pushes its own mark into the shared list, which proves that the result arrives before
    // Hidden. A listener of Hidden can therefore already rely on GrantReward.
    ad->HiddenWithResult.Subscribe([&](bool granted) {
      results.push_back(granted);
      events_.push_back("result");
    });
    ad->Show();
    Frames(80);
    EXPECT_EQ(events_, (std::vector<std::string>{"shown", "result", "hidden"})) << c.earlyCloseRate;
    EXPECT_EQ(results, std::vector<bool>{c.granted}) << c.earlyCloseRate;
    EXPECT_EQ(ad->GrantReward(), c.granted);
    // The ad is gone from the unit: later events for it are warned about.
    console_.Clear();
    // OnAdEvent is static and finds the ad by its identifier in the controller that is set at the
    // moment. The plugin's "click" is called 'clicked' in the warning.
    RewardedController::OnAdEvent(ad->identifier(), "click", "");
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                  "Received a 'clicked' event for rewarded which is no longer available."));
    // Takes this controller out of the static event path before the next round puts its own there.
    controller.Deinitialize();
  }
}

// Shows a page in two rounds, each with a new controller, and checks that the plugin had a
// listener each time. A listener set after the page opened would miss the early "shown" and leave
// the warning checked at the end.
TEST_F(AdUnitsTest, ThePageReportsToTheListenerSetBeforeTheFirstShow) {
  // A fresh run: no listener was ever given to the plugin, and the page reports as soon as it is up.
  for (int i = 0; i < 2; ++i) {
    InterstitialController controller;
    Fill(controller, {Entry("com.maker.first")});
    auto ad = std::dynamic_pointer_cast<Interstitial>(controller.GetAdForPlacement("default"));
    ASSERT_TRUE(ad);
    events_.clear();
    Record(*ad);
    ad->Show();
    Frames(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"shown"})) << "show " << i;
    ASSERT_NE(gm::android::WebViewNative::Current(1), nullptr);
    // Closes the view by hand instead of waiting for its timer; the "hidden" event then needs the
    // next frames to reach the ad.
    gm::android::WebViewNative::Current(1)->Close();
    Frames(2);
    // Guards the empty list, because back() on an empty vector is undefined; the comparison then
    // fails cleanly instead.
    EXPECT_EQ(events_.empty() ? "" : events_.back(), "hidden");
    controller.Deinitialize();
  }
  EXPECT_FALSE(console_.Contains(gm::LogLevel::Warning, "WebView: no listener"));
}

// Walks two banners through one native slot: show, hide, replacement by a second banner, a refused
// show of the first, and the unload of the second. Hiding alone does not destroy a banner; being
// replaced does.
TEST_F(AdUnitsTest, BannerShowHideOverrideAndUnload) {
  BannerController controller;
  Fill(controller, {Entry("com.maker.b1"), Entry("com.maker.b2")});
  EXPECT_EQ(BannerController::SupportedWidth(), 320);
  EXPECT_EQ(BannerController::SupportedHeight(), 50);
  auto first = std::dynamic_pointer_cast<Banner>(controller.GetAdForPlacement("default"));
  ASSERT_TRUE(first);
  Record(*first);
  first->Show();
  Frames(2);
  ASSERT_NE(gm::android::WebViewNative::Current(0), nullptr);
  EXPECT_EQ(gm::android::WebViewNative::Current(0)->page().name, "Game & com.maker.b1");
  first->Hide();
  Frames(2);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "[CP] Banner hidden."));
  // Only the first banner is recorded, so the second one's events do not appear in this list.
  EXPECT_EQ(events_, (std::vector<std::string>{"shown", "hidden"}));
  // Another banner without destroying the first: the plugin tells, the first is marked destroyed.
  controller.AdvanceQueue("default");
  auto second = std::dynamic_pointer_cast<Banner>(controller.GetAdForPlacement("default"));
  ASSERT_TRUE(second);
  second->Show();
  Frames(2);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                "[CP] You've shown another banner w/o properly destroying previous banner."));
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_EQ(gm::android::WebViewNative::Current(0)->page().name, "Game & com.maker.b2");
  EXPECT_EQ(service_.impressions,
            (std::vector<std::string>{"Banner:com.maker.b1@default", "Banner:com.maker.b2@default"}));
  // Showing the destroyed one reports the disposed error and asks nothing of the plugin.
  console_.Clear();
  first->Show();
  Frames(2);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "This ad is disposed and should no longer be used."));
  EXPECT_EQ(gm::android::WebViewNative::Current(0)->page().name, "Game & com.maker.b2");
  // Being marked destroyed does not take the first banner out of the registry. It still counts
  // next to the second, and only the plugin's unload below lowers the number.
  EXPECT_EQ(controller.LiveAds(), 2u);
  second->Destroy();
  Frames(2);
  EXPECT_EQ(gm::android::WebViewNative::Current(0), nullptr);
  EXPECT_EQ(controller.LiveAds(), 1u);  // the unloaded one left the registry
}

// Sends events straight to the static handlers, without the plugin, to pin down how each unit
// reads names and data and which line it logs for an event it cannot use.
TEST_F(AdUnitsTest, PluginEventsAreHandledPerUnitAsTheProtocolSays) {
  InterstitialController interstitials;
  RewardedController rewardeds;
  BannerController banners;
  Fill(interstitials, {Entry("i")});
  Fill(rewardeds, {Entry("r")});
  Fill(banners, {Entry("b")});
  auto i = std::dynamic_pointer_cast<Interstitial>(interstitials.GetAdForPlacement("default"));
  auto r = std::dynamic_pointer_cast<Rewarded>(rewardeds.GetAdForPlacement("default"));
  auto b = std::dynamic_pointer_cast<Banner>(banners.GetAdForPlacement("default"));
  Record(*i);
  // "shown" false: ShowFailed and no impression; a repeated "shown" true counts one impression.
  InterstitialController::OnAdEvent(i->identifier(), "shown", "false");
  // The data is read without regard to case or outer spaces, so " TRUE " counts as true. Together
  // with the next call, Shown fires twice while the service hears of one impression.
  InterstitialController::OnAdEvent(i->identifier(), "shown", " TRUE ");
  InterstitialController::OnAdEvent(i->identifier(), "shown", "true");
  EXPECT_EQ(events_, (std::vector<std::string>{"failed", "shown", "shown"}));
  EXPECT_EQ(service_.impressions, (std::vector<std::string>{"Interstitial:i@default"}));
  // The rewarded closes on either of its two names; unparsable data counts as no reward.
  bool granted = true;
  r->HiddenWithResult.Subscribe([&](bool g) { granted = g; });
  RewardedController::OnAdEvent(r->identifier(), "OnAdHidden", "yes");
  EXPECT_FALSE(granted);
  EXPECT_TRUE(r->isDestroyed());

  // The cases run in order and depend on it: the ones that expect an unknown event or a missing ad
  // need the controller still set, while the last banner and rewarded cases deinitialize theirs
  // first. Rewarded reports a late "shown" under the name 'executed'.
  struct Case {
    std::function<void()> send;
    gm::LogLevel level;
    std::string line;
  } cases[] = {
      {[&] { InterstitialController::OnAdEvent(i->identifier(), "bounce", "x"); }, gm::LogLevel::Error,
       "[CP] Unrecognized ad event bounce for interstitial with id " + i->identifier() + " and data: x"},
      {[&] { RewardedController::OnAdEvent("gone", "shown", "true"); }, gm::LogLevel::Warning,
       "Received an 'executed' event for rewarded which is no longer available."},
      {[&] { InterstitialController::OnAdEvent("gone", "hidden", ""); }, gm::LogLevel::Warning,
       "Received a 'hidden' event for interstitial which is no longer available."},
      {[&] { BannerController::OnAdEvent(b->identifier(), "zoom", "1"); }, gm::LogLevel::Error,
       "[CP] Unrecognized ad event zoom for banner with id " + b->identifier() + " and data: 1"},
      {[&] {
         banners.Deinitialize();
         BannerController::OnAdEvent(b->identifier(), "shown", "true");
       },
       gm::LogLevel::Error, "[CP] Banner event received, but the controller is not set!"},
      {[&] {
         rewardeds.Deinitialize();
         RewardedController::OnAdEvent("x", "shown", "true");
       },
       gm::LogLevel::Error, "[CP] Rewarded event received, but the controller is not set!"},
  };
  for (auto& c : cases) {
    console_.Clear();
    c.send();
    EXPECT_TRUE(console_.Contains(c.level, c.line)) << c.line;
  }
  // Banner events for identifiers it does not know are ignored.
  banners.Initialize();
  console_.Clear();
  BannerController::OnAdEvent("unknown", "shown", "true");
  EXPECT_EQ(console_.Lines().size(), 0u);
  EXPECT_EQ(service_.impressions.size(), 1u);
}

// Calls the listener from a second thread, as the plugin would, and checks that the handler waits
// for the main thread's dispatcher and keeps the order of the calls.
TEST_F(AdUnitsTest, TheListenerCarriesEventsFromThePluginThreadToTheMainThread) {
  std::vector<std::string> seen;
  bool onMain = true;
  // The handler writes to this test's locals by reference without a lock. That works because it
  // runs from the dispatcher on the main thread, and both pumps below happen while the locals
  // exist.
  auto listener = std::make_shared<AndroidCallbackHandler>(
      [&](const std::string& id, const std::string& event, const std::string& data) {
        onMain = onMain && ThreadUtility::IsMainThread();
        seen.push_back(id + "/" + event + "/" + data);
      });
  std::thread plugin([&] {
    for (const char* e : {"shown", "click", "hidden"})
      listener->Invoke("OnAdEventReceived", {std::string("ad"), std::string(e), std::string("true")});
  });
  // Joining first makes the check that follows exact: all three calls have returned, yet nothing
  // has been handed on.
  plugin.join();
  EXPECT_TRUE(seen.empty());  // nothing ran on the plugin's thread
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(seen, (std::vector<std::string>{"ad/shown/true", "ad/click/true", "ad/hidden/true"}));
  EXPECT_TRUE(onMain);
  // A call of the wrong shape is refused with a line, not passed on.
  listener->Invoke("OnAdEventReceived", {std::string("ad"), int32_t{3}, std::string("x")});
  ThreadUtility::InvokeAwaitingCallbacks();
  // The second argument was a number where the event's name is expected, so the count stays at the
  // three well-formed calls.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "[CP] Malformed web-view event"));
}

// Two separate causes of a failed show, a page file that is not there and a plugin that refuses
// each page, must look the same to the game: ShowFailed, no view left behind and no impression.
TEST_F(AdUnitsTest, PagesThatCannotShowReportShownFalse) {
  struct Case {
    const char* what;
    std::function<void(AdData&)> spoil;
    double failureRate;
  } cases[] = {
      {"missing page", [](AdData& e) { e.SetLocalHostAssetUrl("/nonexistent/page.html"); }, 0},
      {"failure rate", [](AdData&) {}, 1},
  };
  for (auto& c : cases) {
    // The first case runs with rate 0, so that the missing file alone causes the failure; the
    // second has a good page and rate 1, so that the rate alone does.
    gm::android::NativeSettings::Current().webViews.showFailureRate = c.failureRate;
    InterstitialController controller;
    Fill(controller, {Entry("com.maker.x")});
    // Must come after Fill, which writes the good path, and before the ad is requested from the
    // queue.
    c.spoil(*controller.Queue("default")->queue[0]);
    auto ad = std::dynamic_pointer_cast<Interstitial>(controller.GetAdForPlacement("default"));
    events_.clear();
    Record(*ad);
    ad->Show();
    Frames(2);
    EXPECT_EQ(events_, (std::vector<std::string>{"failed"})) << c.what;
    EXPECT_EQ(gm::android::WebViewNative::Current(1), nullptr) << c.what;
    controller.Deinitialize();
  }
  EXPECT_TRUE(service_.impressions.empty());
}

// ---- the video square ----

class EmbeddedSquareTest : public AdUnitsTest {
 protected:
  void SetUp() override {
    // The base set-up installs the natives and starts the dispatcher, both needed before the
    // controller is filled.
    AdUnitsTest::SetUp();
    Fill(controller_, {Entry("s1"), Entry("s2")});
    // Plays the service's part in handing the square its next game: it moves the queue on first
    // and then takes the ad there, so a square showing s1 gets s2. With nextGames_ off it answers
    // with no ad, which makes the square hide.
    service_.getAd = [this](AdUnit unit, const std::string& placement) -> std::shared_ptr<IAd> {
      if (unit != AdUnit::EmbeddedSquare || !nextGames_) return nullptr;
      controller_.AdvanceQueue(placement);
      return controller_.GetAdForPlacement(placement);
    };
    host_ = gm::SceneObject::Create("CrossPromoSquare");
    texture_ = std::make_shared<gm::RenderTexture>(64, 64, 0);
  }
  std::shared_ptr<EmbeddedSquare> Square() {
    return std::dynamic_pointer_cast<EmbeddedSquare>(controller_.GetAdForPlacement("default"));
  }
  void Show(EmbeddedSquare& square) {
    // The square calls this handler when its host element should disappear; the count shows
    // whether it happened exactly once.
    square.Show(texture_, host_, [this](EmbeddedSquare*) { ++hides_; });
  }

  EmbeddedSquareController controller_;
  gm::SceneObject* host_ = nullptr;
  std::shared_ptr<gm::RenderTexture> texture_;
  bool nextGames_ = true;
  int hides_ = 0;
};

// One square object plays through the queue: when a clip ends it asks the service for another ad
// and carries on with that game, and without one it hides and is destroyed.
TEST_F(EmbeddedSquareTest, MovesToTheNextGameAtTheEndOfEachClipAndHidesWhenThereIsNone) {
  auto square = Square();
  ASSERT_TRUE(square);
  Record(*square);
  Show(*square);
  Frames(2);
  ASSERT_NE(square->player(), nullptr);
  EXPECT_TRUE(square->player()->isPlaying());
  // A looping player would repeat the clip, while the square relies on its end to move on.
  EXPECT_FALSE(square->player()->isLooping());
  EXPECT_EQ(square->currentlyDisplayedAdInfo().promotedAppId, "s1");
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "[CP] Show embedded square with promoted app id s1."));
  const double clip = square->player()->length();
  // Turns the clip's length into frames at sixty a second, plus five to spare: a two-second clip
  // gives 125. The same count serves for the second clip, because both games use the same creative
  // file.
  Frames(static_cast<int>(clip * 60) + 5);
  EXPECT_EQ(square->currentlyDisplayedAdInfo().promotedAppId, "s2");
  EXPECT_TRUE(square->player()->isPlaying());
  nextGames_ = false;
  Frames(static_cast<int>(clip * 60) + 5);
  EXPECT_TRUE(square->isDestroyed());
  EXPECT_EQ(hides_, 1);
  // The player was added to the host for the show and is removed when the square hides, so the
  // host can be used again.
  EXPECT_EQ(host_->GetComponent<gm::VideoPlayer>(), nullptr);
  // Shown fires once per game on the same object, hence twice before the single "hidden".
  EXPECT_EQ(events_, (std::vector<std::string>{"shown", "shown", "hidden"}));
  EXPECT_EQ(service_.impressions,
            (std::vector<std::string>{"EmbeddedSquare:s1@default", "EmbeddedSquare:s2@default"}));
}

// For each configured behaviour, clicks twice while the first click is held open. The service must
// hear of one click, and the square must already have reacted without waiting for that click to
// end.
TEST_F(EmbeddedSquareTest, ClicksActByTheConfiguredBehaviourAndTwoQuickClicksExecuteOne) {
  struct Case {
    EmbeddedSquareBehaviourOnClick behaviour;
    const char* after;  // the game shown after the click, or "hidden"
  } cases[] = {{EmbeddedSquareBehaviourOnClick::DoNothing, "s1"},
               {EmbeddedSquareBehaviourOnClick::ShowNextVideo, "s2"},
               {EmbeddedSquareBehaviourOnClick::Hide, "hidden"}};
  for (auto c : cases) {
    // A new waterfall puts s1 back at the front, whatever the previous round did to the queue.
    Fill(controller_, {Entry("s1"), Entry("s2")});
    service_.behaviour = c.behaviour;
    service_.clicksWait = true;
    service_.clicks.clear();
    service_.pendingClicks.clear();
    auto square = Square();
    int clicked = 0;
    square->Clicked.Subscribe([&] { ++clicked; });
    Show(*square);
    Frames(1);
    square->Click();
    square->Click();  // the first is still being processed
    EXPECT_EQ(service_.clicks, (std::vector<std::string>{"EmbeddedSquare:s1"}));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(
        square->isDestroyed() ? std::string("hidden") : square->currentlyDisplayedAdInfo().promotedAppId,
        c.after);
    if (!square->isDestroyed()) {
      // Ends the held click by running the callback the ad gave the service. This releases the
      // square, so the next click reaches the service and makes two.
      service_.pendingClicks[0]();
      square->Click();  // once the first ended, a click goes through again
      EXPECT_EQ(service_.clicks.size(), 2u);
    }
    square->Hide();
  }
}

// Wrong calls are logged as errors and leave nothing behind: no player on the host, and no
// impression from a destroyed square.
TEST_F(EmbeddedSquareTest, MisuseGoesThroughTheErrorPolicy) {
  auto square = Square();
  square->Show();
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "not supported for EmbeddedSquare"));
  // Each case supplies one argument more than the one before, so the error names the next missing
  // one in the order handler, host, texture.
  struct Case {
    bool handler, host, texture;
    const char* name;
  } cases[] = {{false, false, false, "'hideElementDisplayingAdHandler'"},
               {true, false, false, "'host'"},
               {true, true, false, "'targetTexture'"}};
  for (auto c : cases) {
    console_.Clear();
    square->Show(c.texture ? texture_ : nullptr, c.host ? host_ : nullptr,
                 c.handler ? EmbeddedSquare::HideHandler([](EmbeddedSquare*) {}) : nullptr);
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, c.name)) << c.name;
  }
  Frames(1);
  EXPECT_EQ(host_->GetComponent<gm::VideoPlayer>(), nullptr);
  square->Destroy();
  int failed = 0;
  // Subscribing still works on a destroyed ad, and a show attempt on it reports ShowFailed as well
  // as the error line.
  square->ShowFailed.Subscribe([&] { ++failed; });
  console_.Clear();
  Show(*square);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "This ad is disposed"));
  square->Impress();
  EXPECT_TRUE(service_.impressions.empty());
}

}  // namespace
}  // namespace Halvix::CrossPromo

#include "platform/settings/Settings.h"

namespace Halvix::CrossPromo {
namespace {

// Loads web-view settings from JSON text and checks each value after conversion, then that a bad
// value is refused and that a reset brings the defaults back.
TEST(WebViewSettings, TheSettingsFileDrivesTheWebViews) {
  gm::Engine engine;
  std::string error;
  ASSERT_TRUE(gm::Settings::LoadText(R"({"web_views": {"show_failure_rate": 0.25, "ad_seconds": 3,
      "click": true, "early_close_rate": 0.5, "auto_close": false}})",
                                     error))
      << error;
  auto w = gm::android::NativeSettings::FromSettings().webViews;
  EXPECT_EQ(w.showFailureRate, 0.25);
  EXPECT_EQ(w.adSeconds, 3);
  EXPECT_TRUE(w.click);
  EXPECT_EQ(w.earlyCloseRate, 0.5);
  // Held as a number with three states: 0 for an explicit false, and -1 when the file says
  // nothing, as the last check shows.
  EXPECT_EQ(w.autoClose, 0);
  // A rate of 2 is rejected at loading, so the file as a whole is refused rather than the value
  // being clamped.
  EXPECT_FALSE(gm::Settings::LoadText(R"({"web_views": {"early_close_rate": 2}})", error));
  gm::Settings::Reset();
  EXPECT_EQ(gm::android::NativeSettings::FromSettings().webViews.autoClose, -1);  // by the window's presence
}

}  // namespace
}  // namespace Halvix::CrossPromo
