/*
 * Plays the part of an ad SDK locally: random draws against the settings decide whether loads fill
 * and shows succeed, and simple views stand for the ads. OnUpdate runs the timers behind loads and
 * retries, then advances the open full-screen ad. Events are not raised inside the call that
 * causes them. Native queues each one for a worker thread, which posts it to the main thread's
 * queue, and OnEndOfFrame waits until the worker has handed everything over. Interstitial and
 * rewarded ads share one show slot, while the banner has its own state.
 */
#include "platform/sdk/MediationSdk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gm {

// Posted callbacks outlive the SDK when the engine goes first; they check this before raising.
struct MediationSdk::Link {
  // The flag is held through a shared_ptr, so a posted callback can still read it after the SDK is
  // destroyed.
  std::atomic<bool> alive{true};
};

namespace {
// An early close happens this far into the countdown.
constexpr double kEarlyShare = 0.4;
// Higher than the notification toast's 31000, so an ad is drawn over a toast.
constexpr int kSortingOrder = 32000;

// Fixed notation with six decimals: 0.0125 becomes "0.012500".
std::string Money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}
}  // namespace

MediationSdk& MediationSdk::Get() {
  return Engine::Current()->System<MediationSdk>();
}

// The engine's seed feeds the generator, so equal seeds give the same series of draws.
MediationSdk::MediationSdk()
    : settings_(MediationSettings::From(Settings::Find("mediation"))),
      rng_(0x6d656469ULL ^ (Engine::Current() ? Engine::Current()->options().seed : 0)),
      link_(std::make_shared<Link>()) {
  // Started in the body, when all members exist, because the loop uses the mutex and the queue at
  // once.
  worker_ = std::thread([this] { WorkerLoop(); });
}

MediationSdk::~MediationSdk() {
  OnShutdown();
}

// May run twice, from the engine and again from the destructor; the joinable test keeps the second
// call from joining a finished thread.
void MediationSdk::OnShutdown() {
  // Cleared first, so callbacks already posted to the main thread no longer raise events on this
  // object.
  link_->alive = false;
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot miss it between testing its condition and
    // going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  idle_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// Runs jobs one at a time in the order queued, which keeps events in order. On stop it leaves at
// once, and jobs still queued are not run.
void MediationSdk::WorkerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !work_.empty(); });
      if (stop_) return;
      job = std::move(work_.front());
      work_.pop_front();
      // Set under the same lock as the pop. Otherwise OnEndOfFrame could see an empty queue and an
      // idle worker while a job is still in hand.
      busy_ = true;
    }
    // The lock is released here, so other threads can queue work while the job runs.
    job();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

// Blocks until the worker has posted every queued event, so which frame an event reaches does not
// depend on thread timing. The stop test is needed because a stopped worker may leave jobs behind,
// and the wait would never end.
void MediationSdk::OnEndOfFrame() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (work_.empty() && !busy_); });
}

// The event makes two hops, to the worker and back to the main thread. The link is copied into the
// job and checked before raise runs, since raise usually captures this object.
void MediationSdk::Native(std::function<void()> raise) {
  std::shared_ptr<Link> link = link_;
  auto job = [link, raise = std::move(raise)]() mutable {
    // On the worker: the native listener hands the callback to the main thread.
    MainThreadQueue::Engine().Post([link, raise = std::move(raise)] {
      if (link->alive) raise();
    });
  };
  {
    std::lock_guard lock(mutex_);
    // After the stop no worker empties the queue, so the event is dropped.
    if (stop_) return;
    work_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// A load under way keeps the fill result drawn at its start, and an open ad keeps its closing
// time.
void MediationSdk::Configure(const MediationSettings& settings) {
  settings_ = settings;
}

double MediationSdk::Now() const {
  return Time::Current().unscaledTime;
}

// A negative delay counts as zero. Even then the action waits for a later pass over the timers in
// OnUpdate and does not run inside this call.
void MediationSdk::After(double seconds, std::function<void()> action) {
  timers_.push_back(Timer{Now() + std::max(0.0, seconds), std::move(action)});
}

// The value is in [0, 1) and is compared with "less than", so a rate of 0 never hits and a rate of
// 1 always does.
double MediationSdk::Draw() {
  return std::uniform_real_distribution<double>(0, 1)(rng_);
}

// When offline the draw is skipped, so the random series does not advance.
bool MediationSdk::Fills() {
  return settings_.online && Draw() < settings_.fillRate;
}

// An explicit setting wins. Without one, ads close themselves only in a headless run or with no
// engine, where nobody can press the button.
bool MediationSdk::AutoClose() const {
  if (settings_.autoClose) return *settings_.autoClose;
  Engine* e = Engine::Current();
  return !e || e->headless();
}

void MediationSdk::OnUpdate() {
  double now = Now();
  // Due timers run in the order they were set; ones they add wait for the next frame.
  std::vector<Timer> due;
  // Due timers are moved out before any runs, because an action may call After and grow the list
  // being walked.
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& t : due) t.action();
  if (show_) {
    // An ad chosen to close early ends here without a reward, whatever AutoClose says.
    if (now >= show_->closeAt && show_->early) {
      Finish(false);
    } else if (!show_->early && now >= show_->closeAt) {
      // The full countdown only unlocks the close button; the ad stays open until PressClose
      // unless AutoClose ends it.
      show_->countdownOver = true;
      if (AutoClose()) Finish(true);
    }
  }
  UpdateView();
}

std::string MediationSdk::MetaData(const std::string& key) const {
  auto it = metaData_.find(key);
  return it == metaData_.end() ? std::string() : it->second;
}

// Only the first call counts; a later key is ignored. Rewarded ads start loading here, while
// interstitials and banners wait for their own load calls.
void MediationSdk::Init(const std::string& appKey) {
  if (initialized_) return;
  initialized_ = true;
  appKey_ = appKey;
  LoadRewarded();
}

void MediationSdk::StartAdQuality(const std::string& appKey) {
  (void)appKey;
  adQualityStarted_ = true;
}

// The latest choice replaces the earlier one, while the history keeps every call, repeats
// included.
void MediationSdk::SetConsent(bool consent) {
  consent_ = consent;
  consentHistory_.push_back(consent);
}

// The consent line tells whether a choice was made, not which: a refusal also reads VERIFIED.
std::vector<std::string> MediationSdk::ValidateIntegration() const {
  auto mark = [](bool ok) { return ok ? std::string("VERIFIED") : std::string("MISSING"); };
  std::vector<std::string> lines = {
      "MediationSdk :: integration :: application key - " + mark(!appKey_.empty()),
      "MediationSdk :: integration :: started - " + mark(initialized_),
      "MediationSdk :: integration :: ad quality - " + mark(adQualityStarted_),
      "MediationSdk :: integration :: consent given - " + mark(consent_.has_value()),
      std::string("MediationSdk :: integration :: network ") + kNetwork + " - " + mark(settings_.online)};
  for (const auto& l : lines) Console::Info(l);
  return lines;
}

void MediationSdk::SetSegment(std::map<std::string, std::string> segment) {
  segment_ = std::move(segment);
  std::string text;
  // Joins the pairs in key order: level=5 and age=20 give "age:20,level:5".
  for (auto& [k, v] : segment_) text += (text.empty() ? "" : ",") + k + ":" + v;
  Native([this, text] { SegmentReceived.Raise(text); });
}

bool MediationSdk::IsPlacementCapped(const std::string& placement) const {
  return std::find(settings_.cappedPlacements.begin(), settings_.cappedPlacements.end(), placement) !=
         settings_.cappedPlacements.end();
}

// Does nothing while an ad is loading or ready. The result is drawn now but applied after the
// latency. Before Init it cannot fill, and after a failure the caller must load again.
void MediationSdk::LoadInterstitial() {
  if (interstitialLoading_ || interstitialReady_) return;
  interstitialLoading_ = true;
  ++interstitialLoads_;
  bool fills = initialized_ && Fills();
  After(settings_.loadLatency, [this, fills] {
    interstitialLoading_ = false;
    interstitialReady_ = fills;
    if (fills)
      Native([this] { InterstitialReady.Raise(); });
    else
      Native([this, online = settings_.online] {
        InterstitialLoadFailed.Raise(online ? "no fill" : "no network");
      });
  });
}

// Keeps itself supplied: a failed load schedules another after five times the latency, counted as
// at least 1 second. A latency of 0.5 gives 5 seconds, and 2 gives 10.
void MediationSdk::LoadRewarded() {
  if (rewardedLoading_ || rewardedReady_) return;
  rewardedLoading_ = true;
  ++rewardedLoads_;
  bool fills = Fills();
  After(settings_.loadLatency, [this, fills] {
    rewardedLoading_ = false;
    if (fills) {
      rewardedReady_ = true;
      AnnounceRewarded(true);
    } else {
      AnnounceRewarded(false);
      // A device keeps trying in the background.
      After(std::max(settings_.loadLatency, 1.0) * 5, [this] { LoadRewarded(); });
    }
  });
}

// Like the device SDK, only changes are announced: background retries that keep failing stay quiet.
void MediationSdk::AnnounceRewarded(bool available) {
  if (rewardedAnnounced_ == available) return;
  // Recorded now and not when the event is raised, so a second change before then is compared with
  // the newest value.
  rewardedAnnounced_ = available;
  Native([this, available] { RewardedAvailabilityChanged.Raise(available); });
}

// Any open full-screen ad, of either kind, blocks a new one. A refused call leaves a loaded ad
// ready for later.
void MediationSdk::ShowInterstitial(const std::string& placement) {
  if (show_ || !interstitialReady_ || IsPlacementCapped(placement)) {
    Native([this] { InterstitialShowFailed.Raise("no ads to show"); });
    return;
  }
  // The loaded ad is used up even if Open then draws a failure.
  interstitialReady_ = false;
  Open(Kind::Interstitial, placement);
}

void MediationSdk::ShowRewardedVideo(const std::string& placement) {
  if (show_ || !rewardedReady_ || IsPlacementCapped(placement)) {
    Native([this] { RewardedShowFailed.Raise("no ads to show"); });
    return;
  }
  rewardedReady_ = false;
  // Queued before Open, so listeners hear that the stock is gone before they hear that the ad
  // opened.
  AnnounceRewarded(false);
  Open(Kind::Rewarded, placement);
}

// Decides the whole course of a show at its start: whether it fails, closes early, or keeps its
// events to itself.
void MediationSdk::Open(Kind kind, const std::string& placement) {
  ++showCount_;
  // Failed shows count too. With lostOutcomes at 2, the first two shows of either kind raise no
  // events from here on, and the third does.
  bool lost = !settings_.callbacks || showCount_ <= settings_.lostOutcomes;
  bool fails = Draw() < settings_.showFailureRate;
  bool rewarded = kind == Kind::Rewarded;
  if (fails) {
    if (!lost) {
      if (rewarded)
        Native([this] { RewardedShowFailed.Raise("show failed"); });
      else
        Native([this] { InterstitialShowFailed.Raise("show failed"); });
    }
    // The ad was used up before the failure, so a new load is needed here; Finish does this for
    // shows that opened.
    if (rewarded) After(settings_.loadLatency, [this] { LoadRewarded(); });
    return;
  }
  bool early = Draw() < settings_.earlyCloseRate;
  // For 30 seconds, an early close comes at 12 and a full one at 30. A negative length counts as
  // 0.
  double length = std::max(0.0, settings_.adSeconds);
  show_ = Show{kind, placement, Now(), Now() + (early ? length * kEarlyShare : length), early, lost, false};
  ShowView();
  // The view is already up, so a lost show still covers the screen and has to end; only its events
  // are missing.
  if (lost) return;
  ImpressionData impression = Impression(rewarded ? "rewarded_video" : "interstitial", placement);
  if (rewarded)
    Native([this, impression] {
      RewardedOpened.Raise();
      ImpressionSucceeded.Raise(impression);
      RewardedStarted.Raise();
    });
  else
    Native([this, impression] {
      InterstitialOpened.Raise();
      InterstitialShowSucceeded.Raise();
      ImpressionSucceeded.Raise(impression);
    });
}

// Ends the open show, by countdown or by button. The slot is copied and emptied first, so the view
// and any later call see no show.
void MediationSdk::Finish(bool watchedToEnd) {
  if (!show_) return;
  Show s = *show_;
  show_.reset();
  HideView();
  bool rewarded = s.kind == Kind::Rewarded;
  if (rewarded) After(settings_.loadLatency, [this] { LoadRewarded(); });
  // The reload above comes before this return, so a lost rewarded show is still followed by a new
  // load.
  if (s.lost) return;
  if (rewarded)
    Native([this, watchedToEnd] {
      // The reward comes between the ended and closed events; after an early close only the closed
      // event is raised.
      if (watchedToEnd) {
        RewardedEnded.Raise();
        RewardedRewarded.Raise("Virtual Item");
      }
      RewardedClosed.Raise();
    });
  else
    Native([this] { InterstitialClosed.Raise(); });
}

double MediationSdk::CountdownLeft() const {
  if (!show_) return 0;
  return std::max(0.0, show_->closeAt - Now());
}

// Presses before the end of the countdown are ignored. Since early ads close on their own, a press
// that works always counts as watched to the end.
void MediationSdk::PressClose() {
  if (show_ && show_->countdownOver) Finish(true);
}

void MediationSdk::PressCreative() {
  if (!show_ || show_->lost) return;
  if (show_->kind == Kind::Rewarded)
    Native([this] { RewardedClicked.Raise(); });
  else
    Native([this] { InterstitialClicked.Raise(); });
}

ImpressionData MediationSdk::Impression(const std::string& unit, const std::string& placement) const {
  ImpressionData d;
  d.adUnit = unit;
  d.adNetwork = kNetwork;
  d.instanceName = unit + "_instance";
  d.placement = placement;
  d.revenue = settings_.revenue;
  d.all = {{"adUnit", d.adUnit},     {"adNetwork", d.adNetwork}, {"instanceName", d.instanceName},
           {"placement", placement}, {"country", "ZZ"},          {"precision", "BID"}};
  // Without a revenue the key is left out of the record, so absent and zero stay distinct.
  if (d.revenue) d.all["revenue"] = Money(*d.revenue);
  return d;
}

// Only a load in progress blocks a new one. A loaded banner may be loaded again, and its view
// stays up meanwhile.
void MediationSdk::LoadBanner() {
  if (bannerLoading_) return;
  bannerLoading_ = true;
  bannerLoaded_ = false;
  ++bannerLoads_;
  bool fills = initialized_ && Fills();
  // Ties the timer to this load. If the load gets 1 and DestroyBanner raises the counter to 2, the
  // old timer sees a mismatch and stops, even when a new load has started as 3.
  uint64_t generation = ++bannerGeneration_;
  After(settings_.loadLatency, [this, fills, generation] {
    if (generation != bannerGeneration_) return;  // destroyed meanwhile
    bannerLoading_ = false;
    bannerLoaded_ = fills;
    if (fills) {
      // A loaded banner appears at once, as the device's view does.
      SetBannerView(true);
      Native([this] { BannerLoaded.Raise(); });
      ImpressionData impression = Impression("banner", "DefaultBanner");
      Native([this, impression] { ImpressionSucceeded.Raise(impression); });
    } else {
      Native(
          [this, online = settings_.online] { BannerLoadFailed.Raise(online ? "no fill" : "no network"); });
    }
  });
}

void MediationSdk::DisplayBanner() {
  if (bannerLoaded_) SetBannerView(true);
}

// The banner stays loaded, so DisplayBanner can bring it back without a new load.
void MediationSdk::HideBanner() {
  SetBannerView(false);
}

// The counter cancels a load in progress, and clearing the loading flag lets a new one start at
// once.
void MediationSdk::DestroyBanner() {
  ++bannerGeneration_;
  bannerLoading_ = false;
  bannerLoaded_ = false;
  SetBannerView(false);
}

// ---- the views ----

namespace {
// The root is kept across scene loads, so an ad or banner does not vanish when the game changes
// scenes.
RectTransform& CanvasRoot(const char* name) {
  RectTransform& root = RectTransform::Create(name);
  auto* canvas = root.sceneObject().AddComponent<Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(kSortingOrder);
  SceneManager::KeepAcrossLoads(&root.sceneObject());
  return root;
}

// The label ignores raycasts, so a tap on the text reaches the button beneath it.
Label* AddLabel(RectTransform& parent, const char* name, const std::string& text, float size,
                Vector2 anchorMin, Vector2 anchorMax) {
  RectTransform& r = RectTransform::Create(name, &parent);
  r.SetAnchors(anchorMin, anchorMax);
  r.SetOffsets({0, 0}, {0, 0});
  auto* label = r.sceneObject().AddComponent<Label>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(Color::White());
  label->SetRaycastTarget(false);
  return label;
}
}  // namespace

// Open must fill show_ first, because the title and colour depend on its kind.
void MediationSdk::ShowView() {
  HideView();
  RectTransform& root = CanvasRoot(kAdObject);
  // The whole screen: the ad blocks every touch under it.
  RectTransform& back = RectTransform::Create("MediationAdBackground", &root);
  back.Stretch();
  back.sceneObject().AddComponent<Image>()->SetColor(Color(0.05f, 0.06f, 0.09f, 1));

  RectTransform& creative = RectTransform::Create(kCreative, &back);
  creative.SetAnchors({0.08f, 0.25f}, {0.92f, 0.75f});
  creative.SetOffsets({0, 0}, {0, 0});
  auto* art = creative.sceneObject().AddComponent<Image>();
  bool rewarded = show_ && show_->kind == Kind::Rewarded;
  art->SetColor(rewarded ? Color(0.16f, 0.42f, 0.78f, 1) : Color(0.78f, 0.38f, 0.12f, 1));
  auto* tap = creative.sceneObject().AddComponent<Button>();
  tap->SetTargetGraphic(art);
  tap->onClick.Subscribe([this] { PressCreative(); });
  AddLabel(creative, "MediationAdTitle", rewarded ? "REWARDED AD" : "AD", 110, {0, 0.55f}, {1, 0.9f});
  AddLabel(creative, "MediationAdText", "A placeholder creative", 48, {0, 0.3f}, {1, 0.5f});
  countdown_ = Ref<Label>(AddLabel(back, "MediationAdCountdown", "", 64, {0.7f, 0.9f}, {0.98f, 0.98f}));

  RectTransform& close = RectTransform::Create(kCloseButton, &back);
  close.SetLayout({1, 1}, {1, 1}, {1, 1}, {-30, -30}, {140, 140});
  auto* closeArt = close.sceneObject().AddComponent<Image>();
  closeArt->SetColor(Color(0.9f, 0.9f, 0.9f, 1));
  auto* closeButton = close.sceneObject().AddComponent<Button>();
  closeButton->SetTargetGraphic(closeArt);
  closeButton->onClick.Subscribe([this] { PressClose(); });
  Label* x = AddLabel(close, "MediationAdCloseText", "X", 80, {0, 0}, {1, 1});
  x->SetColor(Color(0.1f, 0.1f, 0.1f, 1));
  // Hidden until UpdateView finds the countdown over.
  close.sceneObject().SetActive(false);
  closeButton_ = Ref<SceneObject>(&close.sceneObject());
  adView_ = Ref<SceneObject>(&root.sceneObject());
  UpdateView();
}

void MediationSdk::UpdateView() {
  if (!show_ || !adView_) return;
  double left = CountdownLeft();
  bool over = show_->countdownOver;
  if (countdown_) {
    // Rounds up, so 4.2 seconds left reads as 5 and the number reaches 0 only when no time is
    // left.
    int secs = static_cast<int>(std::ceil(left));
    countdown_->SetText(over ? ""
                             : (show_->kind == Kind::Rewarded ? "Reward in " : "") + std::to_string(secs));
  }
  if (closeButton_ && closeButton_->activeSelf() != over) closeButton_->SetActive(over);
}

// The countdown and close button are children of the destroyed root, so their references are
// cleared with it.
void MediationSdk::HideView() {
  if (adView_) SceneObject::Destroy(adView_.Get());
  adView_ = Ref<SceneObject>();
  countdown_ = Ref<Label>();
  closeButton_ = Ref<SceneObject>();
}

// The wish is recorded even without an engine. The view is built the first time a banner is shown,
// then only switched on and off.
void MediationSdk::SetBannerView(bool visible) {
  bannerVisible_ = visible;
  if (!Engine::Current()) return;
  if (!bannerView_) {
    if (!visible) return;
    RectTransform& root = CanvasRoot(kBannerObject);
    RectTransform& strip = RectTransform::Create("MediationBannerStrip", &root);
    strip.SetLayout({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150});
    auto* art = strip.sceneObject().AddComponent<Image>();
    art->SetColor(Color(0.12f, 0.55f, 0.35f, 1));
    auto* tap = strip.sceneObject().AddComponent<Button>();
    tap->SetTargetGraphic(art);
    tap->onClick.Subscribe([this] { Native([this] { BannerClicked.Raise(); }); });
    AddLabel(strip, "MediationBannerText", "AD BANNER", 56, {0, 0}, {1, 1});
    bannerView_ = Ref<SceneObject>(&root.sceneObject());
  }
  bannerView_->SetActive(visible);
}

}  // namespace gm
