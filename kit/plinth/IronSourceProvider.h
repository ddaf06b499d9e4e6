#pragma once
#include <map>
#include <string>

#include "kit/plinth/IAdsProvider.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/sdk/ImpressionData.h"

namespace Tarnwick {

class AdImpressionTracker;

// The kit's adapter over the ad mediation SDK: starts it with the application key and the privacy decision,
// describes the player as a user segment, keeps an interstitial loaded, decides one second after a rewarded
// video closed whether it was earned, drives the bottom banner and records each paid impression.
// All SDK callbacks reach it on the main thread.
class IronSourceProvider : public gm::Component, public IAdsProvider {
 public:
  static constexpr const char* CustomSegmentNamePrefix = "ironsource_custom_segment_name_";
  static constexpr const char* CustomSegmentValuePrefix = "ironsource_custom_segment_value_";
  static constexpr const char* AdMediationName = "IronSource";
  static constexpr const char* ShowedVideoKey = "plinth_showed_video";
  static constexpr const char* CanceledVideoKey = "plinth_canceled_video";
  // A failed banner load is retried after this delay, doubled each time up to the cap.
  static constexpr double kBannerRetryFirst = 2.0, kBannerRetryMax = 60.0;
  // An interstitial whose outcome never comes counts as ended once its view has been gone this long.
  static constexpr double kInterstitialOutcomeTimeout = 10.0;

  void Initialize(bool autoInterstitialCaching) override;
  void SetConsent(bool hasConsent) override;
  void StartCachingInterstitial() override;
  bool IsInterstitialReady(const std::string& placement) override;
  void ShowAdWithLocation(const std::string& placement) override;
  bool IsVideoAvailable(const std::string& placement) override;
  // A rewarded video was handed to the SDK and its view is still open.
  bool IsVideoShowed() override;
  void ShowVideo(const std::string& placement) override;
  void ShowBanner() override;
  void HideBanner() override;

  bool initialized() const { return initialized_; }
  bool consent() const { return consent_; }
  bool bannerWanted() const { return bannerShowed_; }
  bool bannerVisible() const { return isBannerVisible_; }
  double bannerRetryDelay() const { return bannerRetry_; }
  // The user segment handed to the SDK.
  static std::map<std::string, std::string> BuildSegment();
  // The impression queue, created by Initialize.
  AdImpressionTracker* impressionTracker() const { return impressionTracker_.Get(); }

 protected:
  void OnApplicationPause(bool paused) override;

 private:
  void WarnConsent();
  void ChangeConsent(bool consent);
  void LoadInterstitial();
  void LoadBanner();
  void HideBannerAd();
  gm::Routine DecideReward();
  gm::Routine RaiseVideoFailAtEndOfFrame();
  gm::Routine RaiseBannerHideAtEndOfFrame();
  gm::Routine LoadInterstitialAtEndOfFrame();
  gm::Routine WatchInterstitial();
  gm::Routine RetryBanner(double delay);

  // SDK callbacks.
  void OnInterstitialReady();
  void OnInterstitialLoadFailed(std::string error);
  void OnInterstitialOpened();
  void OnInterstitialShowSucceeded();
  void OnInterstitialClicked();
  void OnInterstitialClosed();
  void OnInterstitialShowFailed(std::string error);
  void OnRewardedOpened();
  void OnRewardedRewarded(std::string reward);
  void OnRewardedClosed();
  void OnRewardedShowFailed(std::string error);
  void OnRewardedAvailability(bool available);
  void OnRewardedStarted();
  void OnRewardedEnded();
  void OnBannerLoaded();
  void OnBannerLoadFailed(std::string error);
  void OnBannerClicked();
  void OnSegmentReceived(std::string segment);
  void OnImpression(gm::ImpressionData impression);

  bool initialized_ = false;
  bool wasRewarded_ = false, isVideoShowed_ = false;
  bool isBannerVisible_ = false, isBannerCached_ = false, bannerShowed_ = false, isBannerCaching_ = false;
  bool consent_ = false, isAdShow_ = false, whileCachingInterstitial_ = false;
  double bannerRetry_ = 0;
  gm::RoutineHandle bannerRetryRoutine_;
  gm::RoutineHandle interstitialWatch_;
  std::string lastInterstitialPlacement_, lastRewardedPlacement_;
  gm::Ref<AdImpressionTracker> impressionTracker_;
};

}  // namespace Tarnwick
