#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Tarnwick {

class IronSourceProvider;
class InterstitialMechanism;
class RewardedMechanism;
class BannerMechanism;
class AppsFlyerProvider;
class AnalyticsTracker;

// The game-side kit's single entry point. Started once, it starts its providers step by step as the
// player's consent allows: attribution once the analytics consent is decided, the banner mechanism at once,
// the ad mediation provider after attribution (and after the optional remote-configuration and deep-link
// waits), the social SDK. It then shows rewarded videos, interstitials and banners through its mechanisms
// and re-publishes their outcomes as its own events.
class Plinth : public gm::Component {
 public:
  static constexpr const char* Version = "1.43.0";
  static constexpr const char* FirstSessionKey = "PLINTH_FIRST_SESSION";
  static constexpr const char* ConfigurationResource = "Android/AndroidConfiguration";
  static constexpr const char* ConsentUndefined = "Consent is undefined! Configure the Consent Config Node.";

  static Plinth* Instance();
  static bool InitializationComplete();
  static void StartPlinth();
  static std::string GetLocalParameter(const std::string& key);
  static std::string GetRemoteParameter(const std::string& key);
  static std::string GetParameter(const std::string& key);
  static bool IsInterstitialReady(const std::string& placement);
  static bool IsRewardedReady(const std::string& placement, bool withCP);
  static bool IsRewardedShowed();
  static void ShowInterstitial(const std::string& placement);
  static void ShowRewarded(const std::string& placement);
  static void ShowBanner();
  static void HideBanner();
  static void StartCachingInterstitial();
  static std::string GetAppId();
  // Asks for the privacy-policy and analytics consents together; done runs when the player answered.
  static void ShowConsent(std::function<void()> done);
  static void SetReviewMode(bool reviewMode);
  static void TrackNoRewardedVideo(const std::string& placement);

  // The attribution provider exists (once the analytics consent was decided).
  static bool AttributionStarted();
  static AppsFlyerProvider* AppsFlyer();
  static AnalyticsTracker* Tracker();
  static bool AdsStartUpBegun();
  static IronSourceProvider* AdsProvider();

  static gm::Event<> VideoSuccessEvent, VideoFailEvent, VideoCancelEvent, VideoDisplayEvent, VideoClickEvent;
  static gm::Event<> InterstitialCloseEvent, InterstitialDisplayEvent, InterstitialClickEvent,
      InterstitialFailEvent;
  static gm::Event<> InitializationStartEvent, BannerDisplayEvent, BackFromBackgroundEvent, FbInitComplete;
  static gm::Event<const std::map<std::string, std::string>&> ReceivedConversionData;
  static gm::Event<> LoginInGCSuccessfullEvent, LoginInGCFailEvent, LoggedOutGC;

 protected:
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Start();
  void OnCoreInitialization();
  void OnCoreDeinitialization();
  void OnRemoteInitialized();
  void FetchStep();
  void OnConsentChanged(int type, int status);
  void CheckAndInitProviders();
  gm::Routine WaitBeforeInitAdsProvider();
  void InitAds();
  void WireEvents();
  void OnRemoteResult();
  void OnConversionData();
  void SetCrashKeys();
  void SubscribeTesterOverlay();
  void OnTesterOverlayResult(bool success);

  std::optional<std::map<std::string, std::string>> configuration_;
  IronSourceProvider* adsProvider_ = nullptr;
  InterstitialMechanism* interstitialMechanism_ = nullptr;
  RewardedMechanism* rewardedMechanism_ = nullptr;
  AppsFlyerProvider* appsFlyer_ = nullptr;
  AnalyticsTracker* analyticsTracker_ = nullptr;
  uint64_t initAdsOnDataSub_ = 0;
  bool isFirstSession_ = false, isPaused_ = false, adsInitialized_ = false;
  bool isFbInitStarted_ = false, isFbCcpaSet_ = false, reviewPopupShowed_ = false;
  bool remoteResultCame_ = false, waitingForRemote_ = false;
  std::optional<bool> consentGiven_;
  uint64_t consentSub_ = 0, remoteInitSub_ = 0, remoteOkSub_ = 0, remoteFailSub_ = 0;
  uint64_t testerOkSub_ = 0, testerFailSub_ = 0;
};

}  // namespace Tarnwick
