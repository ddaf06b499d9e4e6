#include "kit/plinth/Plinth.h"

#include <cctype>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "kit/plinth/AnalyticsTracker.h"
#include "kit/plinth/AppsFlyerProvider.h"
#include "kit/plinth/BannerMechanism.h"
#include "kit/plinth/ConsentLink.h"
#include "kit/plinth/ConversionReporter.h"
#include "kit/plinth/IFirebaseCrashlyticsService.h"
#include "kit/plinth/InterstitialMechanism.h"
#include "kit/plinth/IronSourceProvider.h"
#include "kit/plinth/PlinthCoreModules.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RemoteValue.h"
#include "kit/plinth/RewardedMechanism.h"
#include "kit/plinth/TesterGUI.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"
#include "platform/plist/PropertyList.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/SocialSdk.h"

namespace Tarnwick {

gm::Event<> Plinth::VideoSuccessEvent, Plinth::VideoFailEvent, Plinth::VideoCancelEvent,
    Plinth::VideoDisplayEvent, Plinth::VideoClickEvent;
gm::Event<> Plinth::InterstitialCloseEvent, Plinth::InterstitialDisplayEvent, Plinth::InterstitialClickEvent,
    Plinth::InterstitialFailEvent;
gm::Event<> Plinth::InitializationStartEvent, Plinth::BannerDisplayEvent, Plinth::BackFromBackgroundEvent,
    Plinth::FbInitComplete;
gm::Event<const std::map<std::string, std::string>&> Plinth::ReceivedConversionData;
gm::Event<> Plinth::LoginInGCSuccessfullEvent, Plinth::LoginInGCFailEvent, Plinth::LoggedOutGC;

namespace {
gm::Ref<Plinth> instance;
bool wasDestroyed = false;
bool initializationComplete = false;

const bool registered = gm::StaticRegistry::Register([] {
  instance = nullptr;
  wasDestroyed = false;
  initializationComplete = false;
  for (gm::Event<>* e :
       {&Plinth::VideoSuccessEvent, &Plinth::VideoFailEvent, &Plinth::VideoCancelEvent,
        &Plinth::VideoDisplayEvent, &Plinth::VideoClickEvent, &Plinth::InterstitialCloseEvent,
        &Plinth::InterstitialDisplayEvent, &Plinth::InterstitialClickEvent, &Plinth::InterstitialFailEvent,
        &Plinth::InitializationStartEvent, &Plinth::BannerDisplayEvent, &Plinth::BackFromBackgroundEvent,
        &Plinth::FbInitComplete, &Plinth::LoginInGCSuccessfullEvent, &Plinth::LoginInGCFailEvent,
        &Plinth::LoggedOutGC})
    e->Clear();
  Plinth::ReceivedConversionData.Clear();
});

int Status(int type) {
  auto consent = ConsentLink::Get();
  return consent ? consent->GetConsentStatus(type) : ConsentLink::Unknown;
}

// The show operations go on, but say when the consent configuration left the answers open.
void CheckConsent() {
  if (!ConsentLink::Get()) return;
  if (Status(ConsentLink::PrivacyPolicy) == ConsentLink::Unknown ||
      Status(ConsentLink::AdvertisingIdentifier) == ConsentLink::Unknown)
    gm::Console::Warning(Plinth::ConsentUndefined);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

template <class T>
T* Child(Plinth& parent, const char* name) {
  gm::SceneObject* o = gm::SceneObject::Create(name, &parent.transform());
  return o->AddComponent<T>();
}
}  // namespace

Plinth* Plinth::Instance() {
  (void)registered;
  if (wasDestroyed) return nullptr;
  if (!instance) StartPlinth();
  return instance.Get();
}

bool Plinth::InitializationComplete() {
  return initializationComplete;
}

void Plinth::StartPlinth() {
  if (instance || wasDestroyed) return;
  gm::SceneObject* object = gm::SceneObject::Create("Plinth");
  Plinth* plinth = object->AddComponent<Plinth>();
  instance = gm::Ref<Plinth>(plinth);
  gm::SceneManager::KeepAcrossLoads(object);
  plinth->Start();
}

void Plinth::Start() {
  // The local configuration; its values (ids, keys) are never written to the log.
  std::string error;
  auto file = gm::AppFolders::Assets() / (std::string(ConfigurationResource) + ".plist");
  configuration_ = gm::PropertyList::Load(file, error);
  if (!configuration_) gm::Console::Warning("Plinth :: local configuration not loaded: " + error);
  ConversionReporter::Create(Upper(GetLocalParameter("Plinth_MidCore")) == "TRUE");

  interstitialMechanism_ = Child<InterstitialMechanism>(*this, "InterstitialMechanism");
  interstitialMechanism_->Initialize();
  rewardedMechanism_ = Child<RewardedMechanism>(*this, "RewardedMechanism");
  rewardedMechanism_->Initialize();

  auto& prefs = gm::PreferenceStore::Instance();
  if (prefs.GetInt(FirstSessionKey, 1) == 1) {
    isFirstSession_ = true;
    prefs.SetInt(FirstSessionKey, 0);
  }
  // One subscription for the whole run, removed once at deinitialisation.
  if (auto consent = ConsentLink::Get())
    consentSub_ =
        consent->ConsentStatusChanged.Subscribe([this](int t, int s) { OnConsentChanged(t, s); }, this);
  // A run fetches once: remember that a result came, so a wait that begins later does not wait forever.
  if (auto remote = RemoteConfigLink::Get()) {
    remoteOkSub_ = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const RemoteConfigLink::Values&) { OnRemoteResult(); }, this);
    remoteFailSub_ = remote->RemoteConfigLoadingFailed.Subscribe([this] { OnRemoteResult(); }, this);
  }
  analyticsTracker_ = Child<AnalyticsTracker>(*this, "AnalyticsTracker");

  CheckAndInitProviders();
  SubscribeTesterOverlay();
  if (Halvix::Core::IsInitialized()) OnCoreInitialization();
  Halvix::Core::InitializationSucceeded.Add(this, &Plinth::OnCoreInitialization);
  Halvix::Core::WillDeinitialize.Add(this, &Plinth::OnCoreDeinitialization);
}

// Handlers of a destroyed component are dropped by the events themselves.
void Plinth::OnDestroy() {
  wasDestroyed = true;
}

void Plinth::OnApplicationPause(bool paused) {
  if (isPaused_ && !paused) BackFromBackgroundEvent.Raise();
  isPaused_ = paused;
}

void Plinth::OnCoreInitialization() {
  Halvix::Log::Info("Plinth :: OnCoreInitialization");
  if (auto remote = RemoteConfigLink::Get()) {
    if (remote->IsRemoteConfigInitialized()) {
      Halvix::Log::Info("Plinth :: OnCoreInitialization :: IsRemoteConfigInitialized");
      FetchStep();
    } else if (!remoteInitSub_) {
      remoteInitSub_ =
          remote->FirebaseRemoteConfigInitializedSuccessful.Subscribe([this] { FetchStep(); }, this);
    }
  }
  SetCrashKeys();
  CheckAndInitProviders();
}

void Plinth::SetCrashKeys() {
  auto crash = Halvix::Core::GetService<Halvix::Firebase::IFirebaseCrashlyticsService>();
  if (!crash) return;
  crash->SetCustomKey("Plinth Version", Version);
  for (const auto& [id, text] : PlinthCoreModules::Modules()) crash->SetCustomKey(id, text);
}

void Plinth::FetchStep() {
  auto remote = RemoteConfigLink::Get();
  if (!remote) return;
  remote->FirebaseRemoteConfigInitializedSuccessful.Unsubscribe(remoteInitSub_);
  remoteInitSub_ = 0;
  Halvix::Log::Info("Plinth :: OnFirebaseRemoteConfigInitializedSuccessfulEvent");
  Halvix::Log::Info("Plinth :: FetchRemoteConfig");
  remote->FetchRemoteConfig();
}

void Plinth::OnCoreDeinitialization() {
  if (auto consent = ConsentLink::Get()) consent->ConsentStatusChanged.Unsubscribe(consentSub_);
  consentSub_ = 0;
}

void Plinth::OnConsentChanged(int, int) {
  CheckAndInitProviders();
}

// The tester overlay comes only with a successful first remote result that switches it on.
void Plinth::SubscribeTesterOverlay() {
  auto remote = RemoteConfigLink::Get();
  if (!remote) return;
  testerOkSub_ = remote->RemoteConfigLoadingSucceeded.Subscribe(
      [this](const RemoteConfigLink::Values&) { OnTesterOverlayResult(true); }, this);
  testerFailSub_ =
      remote->RemoteConfigLoadingFailed.Subscribe([this] { OnTesterOverlayResult(false); }, this);
}

void Plinth::OnTesterOverlayResult(bool success) {
  if (auto remote = RemoteConfigLink::Get()) {
    remote->RemoteConfigLoadingSucceeded.Unsubscribe(testerOkSub_);
    remote->RemoteConfigLoadingFailed.Unsubscribe(testerFailSub_);
  }
  testerOkSub_ = testerFailSub_ = 0;
  if (success && GetParameter("TESTER_GUI_ON") == "TRUE" && !TesterGUI::Instance())
    Child<TesterGUI>(*this, "TesterGUI");
}

void Plinth::OnRemoteResult() {
  remoteResultCame_ = true;
  if (!waitingForRemote_) return;
  waitingForRemote_ = false;
  StartRoutine(WaitBeforeInitAdsProvider());
}

void Plinth::CheckAndInitProviders() {
  int analytics = Status(ConsentLink::Analytics);
  int privacy = Status(ConsentLink::PrivacyPolicy);
  if (analytics != ConsentLink::Unknown && !appsFlyer_) {
    appsFlyer_ = Child<AppsFlyerProvider>(*this, "AppsFlyerProvider");
    appsFlyer_->ReceivedConversionData.Subscribe([this] { OnConversionData(); }, this);
    appsFlyer_->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
  }
  if (!gm::SceneObject::Find("BannerMechanism")) {
    auto* banner = Child<BannerMechanism>(*this, "BannerMechanism");
    banner->BannerShown.Subscribe([] { BannerDisplayEvent.Raise(); }, banner);
  }
  if (!adsInitialized_ && !waitingForRemote_ && appsFlyer_) {
    auto remote = RemoteConfigLink::Get();
    if (GetLocalParameter("initialize_after_remote_config") == "TRUE" && remote &&
        !remote->IsRemoteConfigLoaded() && !remoteResultCame_)
      waitingForRemote_ = true;
    else
      StartRoutine(WaitBeforeInitAdsProvider());
  }
  gm::SocialSdk& social = gm::SocialSdk::Get();
  if (!isFbInitStarted_ && !social.IsInitialized()) {
    isFbInitStarted_ = true;
    gm::Ref<Plinth> self(this);
    social.Init(GetLocalParameter("Facebook_appId"), [self] {
      if (!self) return;
      FbInitComplete.Raise();
      self->CheckAndInitProviders();
    });
  }
  if (social.IsInitialized()) {
    if (!isFbCcpaSet_ && privacy == ConsentLink::Granted) {
      isFbCcpaSet_ = true;
      social.SetDataProcessingOptions({});
    }
    int adId = Status(ConsentLink::AdvertisingIdentifier);
    if (adId == ConsentLink::Granted) social.SetAdvertiserTrackingEnabled(true);
    if (adId == ConsentLink::Denied) social.SetAdvertiserTrackingEnabled(false);
  }
  // Each privacy-policy decision reaches the mediation SDK, not only the one at its start.
  if (adsProvider_) adsProvider_->SetConsent(privacy == ConsentLink::Granted);
  if (analyticsTracker_) analyticsTracker_->TrackNoTablet();
}

void Plinth::OnConversionData() {
  if (appsFlyer_ && appsFlyer_->ConversionData()) ReceivedConversionData.Raise(*appsFlyer_->ConversionData());
}

gm::Routine Plinth::WaitBeforeInitAdsProvider() {
  adsInitialized_ = true;
  co_await gm::EndOfFrame();
  bool waitForDeeplink = GetLocalParameter("wait_for_deeplink") == "TRUE";
  if (isFirstSession_ && waitForDeeplink) {
    std::string text = GetLocalParameter("deeplink_wait_time");
    if (text.empty()) text = GetLocalParameter("deepling_wait_time");
    double seconds = RemoteValue::ParseFloat(text).value_or(6.0);
    co_await gm::WaitRealSeconds(seconds < 0 ? 0 : seconds);
  }
  // Attribution data: the provider answers with data, a failure or its 10-second time-out.
  if (waitForDeeplink && appsFlyer_ && !appsFlyer_->HasConversionData()) {
    initAdsOnDataSub_ = appsFlyer_->ReceivedConversionData.Subscribe([this] { InitAds(); }, this);
    co_return;
  }
  InitAds();
}

void Plinth::InitAds() {
  if (appsFlyer_) appsFlyer_->ReceivedConversionData.Unsubscribe(initAdsOnDataSub_);
  initAdsOnDataSub_ = 0;
  if (!ConsentLink::Get() || initializationComplete) return;
  initializationComplete = true;
  InitializationStartEvent.Raise();
  adsProvider_ = Child<IronSourceProvider>(*this, "IronSourceProvider");
  adsProvider_->SetConsent(Status(ConsentLink::PrivacyPolicy) == ConsentLink::Granted);
  WireEvents();
  adsProvider_->Initialize(GetLocalParameter("manual_interstitial_caching") != "TRUE");
  if (auto* banner = BannerMechanism::Instance()) banner->SetAdsProvider(adsProvider_);
  interstitialMechanism_->SetAdsProvider(adsProvider_);
  rewardedMechanism_->SetAdsProvider(adsProvider_);
}

void Plinth::WireEvents() {
  InterstitialMechanism& i = *interstitialMechanism_;
  i.InterstitialCloseEvent.Subscribe([] { InterstitialCloseEvent.Raise(); }, this);
  AnalyticsTracker* t = analyticsTracker_;
  i.InterstitialDisplayEvent.Subscribe(
      [t](std::string placement) {
        t->TrackDisplay(AdType::interstitial, placement);
        InterstitialDisplayEvent.Raise();
      },
      this);
  i.InterstitialClickEvent.Subscribe([] { InterstitialClickEvent.Raise(); }, this);
  i.InterstitialFailEvent.Subscribe([] { InterstitialFailEvent.Raise(); }, this);
  RewardedMechanism& r = *rewardedMechanism_;
  r.VideoCachedSuccessfulEvent.Subscribe([t] { t->TrackFill(AdType::rewarded); }, this);
  r.VideoCanceledEvent.Subscribe(
      [t] {
        VideoCancelEvent.Raise();
        t->TrackFill(AdType::rewarded);
      },
      this);
  r.VideoClickEvent.Subscribe([] { VideoClickEvent.Raise(); }, this);
  r.VideoSuccessEvent.Subscribe([] { VideoSuccessEvent.Raise(); }, this);
  r.VideoFailEvent.Subscribe(
      [t](std::string placement) {
        t->TrackAdFail(AdType::rewarded, placement);
        VideoFailEvent.Raise();
      },
      this);
  r.VideoDisplayEvent.Subscribe(
      [t](std::string placement) {
        t->TrackDisplay(AdType::rewarded, placement);
        VideoDisplayEvent.Raise();
      },
      this);
  adsProvider_->BannerShowEvent.Subscribe(
      [t] {
        t->TrackDisplay(AdType::banner, "");
        BannerDisplayEvent.Raise();
      },
      this);
}

std::string Plinth::GetLocalParameter(const std::string& key) {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  if (!p || !p->configuration_) return "";
  auto it = p->configuration_->find(key);
  return it == p->configuration_->end() ? "" : it->second;
}

std::string Plinth::GetRemoteParameter(const std::string& key) {
  auto remote = RemoteConfigLink::Get();
  if (!remote || !remote->IsRemoteConfigLoaded()) return "";
  auto it = remote->RemoteConfig().find(key);
  return it == remote->RemoteConfig().end() ? "" : it->second;
}

std::string Plinth::GetParameter(const std::string& key) {
  std::string remote = GetRemoteParameter(key);
  return remote.empty() ? GetLocalParameter(key) : remote;
}

bool Plinth::IsInterstitialReady(const std::string& placement) {
  CheckConsent();
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p && p->interstitialMechanism_ && p->interstitialMechanism_->IsInterstitialReady(placement);
}

bool Plinth::IsRewardedReady(const std::string& placement, bool withCP) {
  CheckConsent();
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p && p->rewardedMechanism_ && p->rewardedMechanism_->IsRewardedReady(placement, withCP);
}

bool Plinth::IsRewardedShowed() {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p && p->rewardedMechanism_ && p->rewardedMechanism_->IsRewardedShowed();
}

void Plinth::ShowInterstitial(const std::string& placement) {
  CheckConsent();
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  if (!p || !p->interstitialMechanism_) return;
  if (p->interstitialMechanism_->IsInterstitialReady(placement))
    if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
  p->interstitialMechanism_->ShowInterstitial(placement);
}

void Plinth::ShowRewarded(const std::string& placement) {
  CheckConsent();
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  if (!p || !p->rewardedMechanism_) return;
  if (p->rewardedMechanism_->IsRewardedReady(placement, true))
    if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
  p->rewardedMechanism_->ShowRewarded(placement);
}

void Plinth::ShowBanner() {
  CheckConsent();
  if (auto* banner = BannerMechanism::Instance()) banner->ShowBanner();
}

void Plinth::HideBanner() {
  if (auto* banner = BannerMechanism::Instance()) banner->HideBanner(true);
}

void Plinth::StartCachingInterstitial() {
  if (IronSourceProvider* provider = AdsProvider()) provider->StartCachingInterstitial();
}

std::string Plinth::GetAppId() {
  return GetLocalParameter("appId");
}

void Plinth::ShowConsent(std::function<void()> done) {
  auto consent = ConsentLink::Get();
  if (!consent) {
    if (done) done();
    return;
  }
  consent->AskForConsent(ConsentLink::PrivacyPolicy | ConsentLink::Analytics, [done](bool) {
    if (done) done();
  });
}

void Plinth::SetReviewMode(bool reviewMode) {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  if (!p || !reviewMode || p->reviewPopupShowed_) return;
  if (Upper(GetParameter("PLINTH_SHOW_IDFA_POPUP")) == "FALSE") return;
  p->reviewPopupShowed_ = true;
  auto consent = ConsentLink::Get();
  if (!consent || consent->GetConsentStatus(ConsentLink::AdvertisingIdentifier) == ConsentLink::Denied)
    return;
  consent->AskForConsent(ConsentLink::AdvertisingIdentifier, [](bool ok) {
    if (!ok) gm::Console::Error("Error while showing popup");
  });
}

void Plinth::TrackNoRewardedVideo(const std::string& placement) {
  if (AnalyticsTracker* t = Tracker()) t->TrackAdFail(AdType::rewarded, placement);
}

bool Plinth::AttributionStarted() {
  return AppsFlyer() != nullptr;
}

AppsFlyerProvider* Plinth::AppsFlyer() {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p ? p->appsFlyer_ : nullptr;
}

AnalyticsTracker* Plinth::Tracker() {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p ? p->analyticsTracker_ : nullptr;
}

bool Plinth::AdsStartUpBegun() {
  Plinth* p = instance.Get();
  return p && p->adsInitialized_;
}

IronSourceProvider* Plinth::AdsProvider() {
  Plinth* p = wasDestroyed ? nullptr : instance.Get();
  return p ? p->adsProvider_ : nullptr;
}

}  // namespace Tarnwick
