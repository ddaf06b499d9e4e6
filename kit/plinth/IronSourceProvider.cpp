#include "kit/plinth/IronSourceProvider.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "kit/halvix/core/Log.h"
#include "kit/plinth/AdImpressionTracker.h"
#include "kit/plinth/AdsLog.h"
#include "kit/plinth/ConsentLink.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RevenueAnalytics.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace Tarnwick {

namespace {
gm::MediationSdk& Sdk() {
  return gm::MediationSdk::Get();
}
void Info(const std::string& text) {
  Halvix::Log::Info(text);
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
void AddToPref(const char* key, int delta) {
  auto& prefs = gm::PreferenceStore::Instance();
  prefs.SetInt(key, prefs.GetInt(key, 0) + delta);
}
}  // namespace

void IronSourceProvider::WarnConsent() {
  auto consent = ConsentLink::Get();
  if (!consent || consent->GetConsentStatus(ConsentLink::AdvertisingIdentifier) != ConsentLink::Granted)
    gm::Console::Warning("Advertising identifier consent not granted!");
}

std::map<std::string, std::string> IronSourceProvider::BuildSegment() {
  std::map<std::string, std::string> segment;
  for (const char* n : {"1", "2", "3"}) {
    std::string name = Plinth::GetParameter(std::string(CustomSegmentNamePrefix) + n);
    if (name.empty()) continue;
    std::string value = Plinth::GetParameter(std::string(CustomSegmentValuePrefix) + n);
    if (!value.empty()) segment[name] = value;
  }
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  long long mb = pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize / (1024 * 1024) : 0;
  segment["RAMMemory"] = std::to_string(mb);
  auto& prefs = gm::PreferenceStore::Instance();
  if (prefs.HasKey("PLINTH_ad_source")) {
    std::string source = prefs.GetString("PLINTH_ad_source");
    for (char c : {'-', '_', ' '}) source.erase(std::remove(source.begin(), source.end(), c), source.end());
    segment["AdSource"] = source;
  }
  return segment;
}

void IronSourceProvider::Initialize(bool autoInterstitialCaching) {
  if (initialized_) return;
  gm::Console::Info("START Init IronSource");
  std::string appKey = Plinth::GetLocalParameter("IronSource_id");
  gm::MediationSdk& sdk = Sdk();
  sdk.StartAdQuality(appKey);
  if (!impressionTracker_) {
    gm::SceneObject* o = gm::SceneObject::Create("AdImpressionTracker", &transform());
    impressionTracker_ = gm::Ref<AdImpressionTracker>(o->AddComponent<AdImpressionTracker>());
    impressionTracker_->Initialize();
  }
  sdk.SetClientSideCallbacks(true);
  sdk.InterstitialReady.Add(this, &IronSourceProvider::OnInterstitialReady);
  sdk.InterstitialLoadFailed.Add(this, &IronSourceProvider::OnInterstitialLoadFailed);
  sdk.InterstitialOpened.Add(this, &IronSourceProvider::OnInterstitialOpened);
  sdk.InterstitialShowSucceeded.Add(this, &IronSourceProvider::OnInterstitialShowSucceeded);
  sdk.InterstitialClicked.Add(this, &IronSourceProvider::OnInterstitialClicked);
  sdk.InterstitialClosed.Add(this, &IronSourceProvider::OnInterstitialClosed);
  sdk.InterstitialShowFailed.Add(this, &IronSourceProvider::OnInterstitialShowFailed);
  sdk.RewardedOpened.Add(this, &IronSourceProvider::OnRewardedOpened);
  sdk.RewardedRewarded.Add(this, &IronSourceProvider::OnRewardedRewarded);
  sdk.RewardedClosed.Add(this, &IronSourceProvider::OnRewardedClosed);
  sdk.RewardedShowFailed.Add(this, &IronSourceProvider::OnRewardedShowFailed);
  sdk.RewardedAvailabilityChanged.Add(this, &IronSourceProvider::OnRewardedAvailability);
  sdk.RewardedStarted.Add(this, &IronSourceProvider::OnRewardedStarted);
  sdk.RewardedEnded.Add(this, &IronSourceProvider::OnRewardedEnded);
  sdk.BannerLoaded.Add(this, &IronSourceProvider::OnBannerLoaded);
  sdk.BannerLoadFailed.Add(this, &IronSourceProvider::OnBannerLoadFailed);
  sdk.BannerClicked.Add(this, &IronSourceProvider::OnBannerClicked);
  sdk.SegmentReceived.Add(this, &IronSourceProvider::OnSegmentReceived);
  sdk.ImpressionSucceeded.Add(this, &IronSourceProvider::OnImpression);
  sdk.SetSegment(BuildSegment());
  // A banner wished for before the start stays wished for.
  isBannerVisible_ = false;
  isBannerCaching_ = false;
  initialized_ = true;
  ChangeConsent(consent_);
  sdk.Init(appKey);
  if (autoInterstitialCaching) StartRoutine(LoadInterstitialAtEndOfFrame());
  gm::Console::Info("END Init IronSource");
}

void IronSourceProvider::OnApplicationPause(bool paused) {
  if (initialized_) Sdk().OnPause(paused);
}

// Every decision reaches the SDK, not only the first (a later privacy-policy answer must count).
void IronSourceProvider::SetConsent(bool hasConsent) {
  bool changed = hasConsent != consent_;
  consent_ = hasConsent;
  if (initialized_ && changed) ChangeConsent(hasConsent);
}

void IronSourceProvider::ChangeConsent(bool consent) {
  consent_ = consent;
  gm::MediationSdk& sdk = Sdk();
  sdk.SetAdQualityConsent(consent);
  sdk.SetConsent(consent);
  sdk.SetMetaData("do_not_sell", consent ? "false" : "true");
}

// ---- interstitials ----

gm::Routine IronSourceProvider::LoadInterstitialAtEndOfFrame() {
  co_await gm::EndOfFrame();
  LoadInterstitial();
}

void IronSourceProvider::LoadInterstitial() {
  if (whileCachingInterstitial_) return;
  WarnConsent();
  Info("IronSourceProvider :: LoadInterstitial");
  GetInterstitialRequestEvent.Raise();
  whileCachingInterstitial_ = true;
  Sdk().LoadInterstitial();
}

void IronSourceProvider::StartCachingInterstitial() {
  WarnConsent();
  if (Sdk().IsInterstitialReady()) return;
  LoadInterstitial();
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
  WarnConsent();
  gm::MediationSdk& sdk = Sdk();
  if (!sdk.IsPlacementCapped(placement) && sdk.IsInterstitialReady()) return true;
  if (!sdk.IsInterstitialReady()) LoadInterstitial();
  return false;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
  WarnConsent();
  if (isAdShow_) return;
  gm::MediationSdk& sdk = Sdk();
  if (!sdk.IsPlacementCapped(placement) && sdk.IsInterstitialReady()) {
    lastInterstitialPlacement_ = placement;
    isAdShow_ = true;
    StopRoutine(interstitialWatch_);
    interstitialWatch_ = StartRoutine(WatchInterstitial());
    sdk.ShowInterstitial(placement);
  } else if (!whileCachingInterstitial_) {
    LoadInterstitial();
  }
}

// The SDK can lose an interstitial's outcome; without this bound the next interstitial would never show and
// the banner would stay held back for good. Counted only while no ad is on screen, so a long ad never ends
// early: an interstitial seen on screen counts as closed, one never seen as failed.
gm::Routine IronSourceProvider::WatchInterstitial() {
  double offScreen = 0;
  bool seen = false;
  for (;;) {
    co_await gm::NextFrame();
    if (!isAdShow_) co_return;
    if (Sdk().AdOnScreen()) {
      seen = true;
      offScreen = 0;
      continue;
    }
    offScreen += gm::Time::unscaledDeltaTime();
    if (offScreen < kInterstitialOutcomeTimeout) continue;
    gm::Console::Warning("IronSourceProvider :: no outcome for the interstitial in " +
                         lastInterstitialPlacement_);
    isAdShow_ = false;
    if (seen)
      EndOfAdEvent.Raise();
    else
      AdFailEvent.Raise();
    LoadInterstitial();
    co_return;
  }
}

void IronSourceProvider::OnInterstitialReady() {
  whileCachingInterstitial_ = false;
  InterstitialCachedSuccessfulEvent.Raise();
}

void IronSourceProvider::OnInterstitialLoadFailed(std::string) {
  whileCachingInterstitial_ = false;
  InterstitialCachedFailEvent.Raise();
}

void IronSourceProvider::OnInterstitialOpened() {
  InterstitialDisplayEvent.Raise(lastInterstitialPlacement_);
}

void IronSourceProvider::OnInterstitialShowSucceeded() {
  Info("IronSourceProvider :: OnInterstitialAdShowSucceeded");
}

void IronSourceProvider::OnInterstitialClicked() {
  Info("IronSourceProvider :: OnInterstitialAdClicked");
  InterstitialClickedEvent.Raise();
}

void IronSourceProvider::OnInterstitialClosed() {
  Info("IronSourceProvider :: OnInterstitialAdClosed");
  if (!isAdShow_) return;
  isAdShow_ = false;
  EndOfAdEvent.Raise();
  LoadInterstitial();
}

void IronSourceProvider::OnInterstitialShowFailed(std::string) {
  if (!isAdShow_) return;
  isAdShow_ = false;
  AdFailEvent.Raise();
  LoadInterstitial();
}

// ---- rewarded videos ----

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
  WarnConsent();
  gm::MediationSdk& sdk = Sdk();
  return sdk.IsRewardedVideoAvailable() && !sdk.IsPlacementCapped(placement);
}

bool IronSourceProvider::IsVideoShowed() {
  // The flag alone would stay set forever when the SDK loses its close callback; its view is the truth.
  if (isVideoShowed_ && !Sdk().AdOnScreen()) return false;
  return isVideoShowed_;
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
  Info("IronSourceProvider :: ShowVideoForCoin :: " + placement);
  lastRewardedPlacement_ = placement;
  if (IsVideoAvailable(placement)) {
    isVideoShowed_ = true;
    GetVideoRequestEvent.Raise();
    wasRewarded_ = false;
    AddToPref(ShowedVideoKey, 1);
    AdsLog::VideoShown(placement);
    Sdk().ShowRewardedVideo(placement);
    Info("IronSourceProvider :: showRewardedVideo OK");
  } else {
    Info("IronSourceProvider :: showRewardedVideo FAIL");
    StartRoutine(RaiseVideoFailAtEndOfFrame());
  }
}

gm::Routine IronSourceProvider::RaiseVideoFailAtEndOfFrame() {
  std::string placement = lastRewardedPlacement_;
  co_await gm::EndOfFrame();
  VideoFailEvent.Raise(placement);
}

void IronSourceProvider::OnRewardedOpened() {
  Info("IronSourceProvider :: RewardedVideoAdOpenedEvent");
  VideoDisplayEvent.Raise(lastRewardedPlacement_);
}

void IronSourceProvider::OnRewardedRewarded(std::string reward) {
  Info("IronSourceProvider :: RewardedVideoAdRewardedEvent :: " + reward);
  wasRewarded_ = true;
}

void IronSourceProvider::OnRewardedClosed() {
  Info("IronSourceProvider :: RewardedVideoAdClosedEvent");
  isVideoShowed_ = false;
  StartRoutine(DecideReward());
}

gm::Routine IronSourceProvider::DecideReward() {
  // A reward reported within a second after the close still counts.
  co_await gm::WaitRealSeconds(1.0);
  if (wasRewarded_) {
    VideoSuccessEvent.Raise();
  } else {
    AddToPref(CanceledVideoKey, 1);
    VideoCanceledEvent.Raise();
  }
}

void IronSourceProvider::OnRewardedShowFailed(std::string) {
  Info("IronSourceProvider :: VideoFailEvent");
  isVideoShowed_ = false;
  AddToPref(ShowedVideoKey, -1);
  StartRoutine(RaiseVideoFailAtEndOfFrame());
}

void IronSourceProvider::OnRewardedAvailability(bool available) {
  Info(std::string("IronSourceProvider :: VideoAvailabilityChangedEvent :: ") +
       (available ? "True" : "False"));
  if (available)
    VideoCachedSuccessfulEvent.Raise();
  else
    VideoCachedFailEvent.Raise();
}

void IronSourceProvider::OnRewardedStarted() {
  Info("IronSourceProvider :: VideoStartEvent");
}

void IronSourceProvider::OnRewardedEnded() {
  Info("IronSourceProvider :: VideoEndEvent");
}

// ---- banner ----

void IronSourceProvider::LoadBanner() {
  isBannerCached_ = false;
  isBannerCaching_ = true;
  Sdk().LoadBanner();
}

void IronSourceProvider::ShowBanner() {
  WarnConsent();
  // The wish always follows the latest call, also while a load is in flight.
  bannerShowed_ = true;
  if (isBannerCaching_ || bannerRetryRoutine_.IsRunning()) return;
  if (isBannerCached_) {
    isBannerVisible_ = true;
    BannerShowEvent.Raise();
    Sdk().DisplayBanner();
  } else {
    LoadBanner();
  }
}

void IronSourceProvider::HideBanner() {
  bannerShowed_ = false;
  if (isBannerCaching_) return;  // hidden when it arrives
  if (isBannerCached_) HideBannerAd();
}

void IronSourceProvider::HideBannerAd() {
  isBannerVisible_ = false;
  Sdk().HideBanner();
  StartRoutine(RaiseBannerHideAtEndOfFrame());
}

gm::Routine IronSourceProvider::RaiseBannerHideAtEndOfFrame() {
  co_await gm::EndOfFrame();
  Info("IronSourceProvider OnBannerHide");
  BannerHideEvent.Raise();
}

void IronSourceProvider::OnBannerLoaded() {
  isBannerCached_ = true;
  isBannerCaching_ = false;
  bannerRetry_ = 0;
  if (!bannerShowed_) {
    // Not wanted any more: nobody is told it appeared.
    isBannerVisible_ = true;
    HideBannerAd();
    return;
  }
  isBannerVisible_ = true;
  BannerShowEvent.Raise();
}

void IronSourceProvider::OnBannerLoadFailed(std::string) {
  Sdk().DestroyBanner();
  isBannerVisible_ = false;
  isBannerCached_ = false;
  isBannerCaching_ = false;
  BannerIsNotShownEvent.Raise();
  if (!bannerShowed_) return;
  // Without network a reload at once would spin every frame: wait longer after each failure.
  bannerRetry_ = bannerRetry_ <= 0 ? kBannerRetryFirst : std::min(bannerRetry_ * 2, kBannerRetryMax);
  bannerRetryRoutine_ = StartRoutine(RetryBanner(bannerRetry_));
}

gm::Routine IronSourceProvider::RetryBanner(double delay) {
  co_await gm::WaitRealSeconds(delay);
  if (bannerShowed_ && !isBannerCaching_ && !isBannerCached_) LoadBanner();
}

void IronSourceProvider::OnBannerClicked() {
  ClickOnBannerEvent.Raise(AdMediationName);
}

void IronSourceProvider::OnSegmentReceived(std::string segment) {
  Halvix::Log::InfoFormat("IronSourceProvider :: onSegmentReceivedEvent :: {0}", segment);
}

// ---- impressions ----

void IronSourceProvider::OnImpression(gm::ImpressionData impression) {
  if (!impression.revenue) return;
  double revenue = *impression.revenue;
  AdsLog::Impression(impression.adUnit, impression.adNetwork, revenue);
  if (Plinth::GetParameter("PLINTH_DISABLE_SENDING_IMPRESSION_DATA_IS") != "TRUE" && impressionTracker_) {
    gm::Json record = gm::Json::object();
    for (const auto& [key, value] : impression.all) record[key] = value;
    impressionTracker_->TrackImpression(&record, AdMediationName, revenue);
  }
  RevenueAnalytics::LogEvent("ad_impression", {{"ad_platform", std::string("ironSource")},
                                               {"ad_source", impression.adNetwork},
                                               {"ad_format", impression.adUnit},
                                               {"ad_unit_name", impression.instanceName},
                                               {"currency", std::string("USD")},
                                               {"value", revenue}});
  auto remote = RemoteConfigLink::Get();
  if (remote && remote->IsRemoteConfigLoaded()) {
    auto it = remote->RemoteConfig().find("FB_TRACKING_IMPRESSION");
    auto* social = gm::Engine::Current()->FindSystem<gm::SocialSdk>();
    if (it != remote->RemoteConfig().end() && Upper(it->second) == "TRUE" && social &&
        social->IsInitialized())
      social->LogPurchase({static_cast<float>(revenue),
                           "USD",
                           {{"ad_platform", "ironSource"},
                            {"ad_source", impression.adNetwork},
                            {"ad_format", impression.adUnit},
                            {"ad_unit_name", impression.instanceName}}});
  }
}

}  // namespace Tarnwick
