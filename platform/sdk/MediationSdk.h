#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/sdk/ImpressionData.h"
#include "platform/sdk/MediationSettings.h"

namespace gm {

class SceneObject;
class Label;
class Button;

// The ad mediation SDK of the device, standing in for the published one: it starts with an application key,
// takes a consent flag, metadata and a user segment, loads interstitials, rewarded videos and a bottom banner
// with the settings' fill rate and latency, shows full-screen ads (a placeholder creative with a countdown;
// the close button appears when it ends) and reports impressions with revenue. Its native callbacks come
// from a worker thread; the binding posts them to the main thread, where every event below is raised.
// Headless (or with autoClose) the ad closes itself when its countdown ends.
class MediationSdk : public EngineSystem {
 public:
  static constexpr const char* kAdObject = "MediationAd";
  static constexpr const char* kCloseButton = "MediationAdClose";
  static constexpr const char* kCreative = "MediationAdCreative";
  static constexpr const char* kBannerObject = "MediationBanner";
  static constexpr const char* kNetwork = "standin_network";
  // The version of the SDK's engine plug-in, as attribution reports it.
  static constexpr const char* kPluginVersion = "7.9.1";

  enum class Kind { Interstitial, Rewarded };

  // The current engine's SDK.
  static MediationSdk& Get();
  MediationSdk();
  ~MediationSdk() override;

  void Configure(const MediationSettings& settings);
  const MediationSettings& settings() const { return settings_; }

  // Start-up and privacy.
  void Init(const std::string& appKey);
  bool initialized() const { return initialized_; }
  bool appKeyGiven() const { return !appKey_.empty(); }
  void StartAdQuality(const std::string& appKey);
  bool adQualityStarted() const { return adQualityStarted_; }
  void SetAdQualityConsent(bool consent) { adQualityConsent_ = consent; }
  std::optional<bool> adQualityConsent() const { return adQualityConsent_; }
  void SetConsent(bool consent);
  std::optional<bool> consent() const { return consent_; }
  // Every consent flag in the order it was given.
  const std::vector<bool>& consentHistory() const { return consentHistory_; }
  void SetMetaData(const std::string& key, const std::string& value) { metaData_[key] = value; }
  std::string MetaData(const std::string& key) const;
  void SetClientSideCallbacks(bool on) { clientSideCallbacks_ = on; }
  bool clientSideCallbacks() const { return clientSideCallbacks_; }
  void SetSegment(std::map<std::string, std::string> segment);
  const std::map<std::string, std::string>& segment() const { return segment_; }
  void OnPause(bool paused) { paused_ = paused; }
  // The SDK checks its own set-up and reports each point in its log; the lines are returned too.
  std::vector<std::string> ValidateIntegration() const;
  bool paused() const { return paused_; }

  // Interstitials.
  void LoadInterstitial();
  bool IsInterstitialReady() const { return interstitialReady_; }
  bool IsPlacementCapped(const std::string& placement) const;
  void ShowInterstitial(const std::string& placement);
  // Rewarded videos load by themselves once the SDK has started, and again after each show.
  bool IsRewardedVideoAvailable() const { return rewardedReady_; }
  void ShowRewardedVideo(const std::string& placement);
  // The bottom banner.
  void LoadBanner();
  void DisplayBanner();
  void HideBanner();
  void DestroyBanner();
  bool bannerLoaded() const { return bannerLoaded_; }
  bool bannerVisible() const { return bannerVisible_; }

  // A full-screen ad is open (its view is on screen).
  bool AdOnScreen() const { return show_.has_value(); }
  // Seconds of countdown left on the open ad (0 when the close button shows).
  double CountdownLeft() const;
  // The viewer presses the close button (only there after the countdown) or taps the creative.
  void PressClose();
  void PressCreative();

  // Counts, for reports and tests.
  int loadRequests(Kind kind) const {
    return kind == Kind::Interstitial ? interstitialLoads_ : rewardedLoads_;
  }
  int bannerLoads() const { return bannerLoads_; }
  int shows() const { return showCount_; }

  // Events, raised on the main thread.
  Event<> InterstitialReady;
  Event<std::string> InterstitialLoadFailed;
  Event<> InterstitialOpened;
  Event<> InterstitialShowSucceeded;
  Event<std::string> InterstitialShowFailed;
  Event<> InterstitialClicked;
  Event<> InterstitialClosed;
  Event<bool> RewardedAvailabilityChanged;
  Event<> RewardedOpened;
  Event<> RewardedStarted;
  Event<> RewardedEnded;
  Event<std::string> RewardedRewarded;  // the reward's name
  Event<> RewardedClosed;
  Event<std::string> RewardedShowFailed;
  Event<> RewardedClicked;
  Event<> BannerLoaded;
  Event<std::string> BannerLoadFailed;
  Event<> BannerClicked;
  Event<std::string> SegmentReceived;
  Event<ImpressionData> ImpressionSucceeded;

  void OnUpdate() override;
  // Waits for the worker to hand over what it was given this frame, so answers arrive in the next frame.
  void OnEndOfFrame() override;
  void OnShutdown() override;

 private:
  struct Show {
    Kind kind;
    std::string placement;
    double opened = 0;
    double closeAt = 0;  // early close time, or the countdown's end
    bool early = false;
    bool lost = false;  // outcome callbacks of this show never arrive
    bool countdownOver = false;
  };
  struct Timer {
    double due;
    std::function<void()> action;  // runs on the main thread when due
  };
  struct Link;  // the binding's hold on this SDK, shared with posted callbacks

  double Now() const;
  void After(double seconds, std::function<void()> action);
  void AnnounceRewarded(bool available);
  // The native side answers from its worker thread; the binding posts raise to the main thread.
  void Native(std::function<void()> raise);
  void WorkerLoop();
  bool Fills();
  // A draw from the SDK's own generator (seeded by the run's seed), so the ads' timing never shifts the
  // game's random sequence.
  double Draw();
  void LoadRewarded();
  void Open(Kind kind, const std::string& placement);
  void Finish(bool watchedToEnd);
  void ShowView();
  void HideView();
  void UpdateView();
  void SetBannerView(bool visible);
  bool AutoClose() const;
  ImpressionData Impression(const std::string& unit, const std::string& placement) const;

  MediationSettings settings_;
  std::mt19937_64 rng_;
  bool initialized_ = false, adQualityStarted_ = false, clientSideCallbacks_ = false, paused_ = false;
  std::string appKey_;
  std::optional<bool> consent_, adQualityConsent_;
  std::vector<bool> consentHistory_;
  std::map<std::string, std::string> metaData_, segment_;
  bool interstitialLoading_ = false, interstitialReady_ = false;
  bool rewardedLoading_ = false, rewardedReady_ = false;
  std::optional<bool> rewardedAnnounced_;
  bool bannerLoading_ = false, bannerLoaded_ = false, bannerVisible_ = false;
  int interstitialLoads_ = 0, rewardedLoads_ = 0, bannerLoads_ = 0, showCount_ = 0;
  uint64_t bannerGeneration_ = 0;
  std::optional<Show> show_;
  std::vector<Timer> timers_;
  Ref<SceneObject> adView_, bannerView_;
  Ref<Label> countdown_;
  Ref<SceneObject> closeButton_;

  std::shared_ptr<Link> link_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  bool busy_ = false;
  std::deque<std::function<void()>> work_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace gm
