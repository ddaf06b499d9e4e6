/*
 * Runs the game's ads, remote settings, review check and rating link on top of Plinth. A rewarded
 * video is one open request, marked by a non-empty _videoCallback: Request shows the loading panel
 * and starts the video, or polls for one in WaitForVideo. The kit's events, the timeouts and the
 * destruction of the component all end it through Finish, which clears the request and calls back.
 * ApplyRemote overwrites the flags and intervals that Interstitial tests, then raises
 * OnConfigLoad.
 */
#include "game/core/Services.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "game/core/AdPanels.h"
#include "game/core/Manager.h"
#include "game/core/StandInAdPanels.h"
#include "kit/plinth/AdsLog.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RemoteValue.h"
#include "platform/android/UrlOpener.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"

namespace Gearmend {

using Tarnwick::Plinth;
using Tarnwick::RemoteValue;

// The registered reset below repeats these starting values; change both together.
bool Services::VideoEnabled = true;
bool Services::RatingEnabled = true;
bool Services::IdfaDisabled = false;
float Services::AudioVolume = 1;
gm::Event<> Services::OnConfigLoad;

namespace {
Services::VideoSource& Source() {
  static Services::VideoSource source;
  return source;
}
AdPanels*& Panels() {
  static AdPanels* panels = nullptr;
  return panels;
}
gm::Ref<Services>& Held() {
  static gm::Ref<Services> held;
  return held;
}
const bool registered = gm::StaticRegistry::Register([] {
  Services::VideoEnabled = true;
  Services::RatingEnabled = true;
  Services::IdfaDisabled = false;
  Services::AudioVolume = 1;
  Services::OnConfigLoad.Clear();
  Source() = nullptr;
  Panels() = nullptr;
  Held() = nullptr;
});

float Now() {
  return gm::Time::realtimeSinceStartup();
}

const char* PlacementName(int id) {
  return Video::placements[static_cast<size_t>(id)];
}

std::string Remote(const Tarnwick::RemoteConfigLink::Values& values, const char* key, bool& found) {
  auto it = values.find(key);
  found = it != values.end();
  return found ? it->second : std::string();
}
}  // namespace

Services* Services::Instance() {
  (void)registered;
  if (!Held()) {
    for (gm::SceneObject* o :
         gm::Engine::Current() ? gm::Engine::Current()->AllObjects() : std::vector<gm::SceneObject*>{})
      if (auto* s = o->GetComponent<Services>()) {
        Held() = gm::Ref<Services>(s);
        break;
      }
  }
  return Held().Get();
}

void Services::SetVideoSource(VideoSource source) {
  Source() = std::move(source);
}

void Services::SetPanels(AdPanels* panels) {
  Panels() = panels;
}

AdPanels* Services::CurrentPanels() {
  return Panels();
}

void Services::OnCreate() {
  Held() = gm::Ref<Services>(this);
  // Until the HUD hands over its own loading panel and pop-up.
  if (!Panels()) Panels() = StandInAdPanels::Build();
  Plinth::VideoFailEvent.Add(this, &Services::VideoFailed);
  Plinth::VideoCancelEvent.Add(this, &Services::VideoCancelled);
  Plinth::VideoSuccessEvent.Add(this, &Services::VideoSucceeded);
  Plinth::InterstitialDisplayEvent.Add(this, &Services::InterstitialDisplayed);
  if (auto remote = Tarnwick::RemoteConfigLink::Get()) {
    _remoteSub = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const Tarnwick::RemoteConfigLink::Values&) { ApplyRemote(); }, this);
  }
  // Started last, so that an event raised during the start finds its handler in place.
  Plinth::StartPlinth();
}

void Services::OnDestroy() {
  Plinth::VideoFailEvent.Remove(this, &Services::VideoFailed);
  Plinth::VideoCancelEvent.Remove(this, &Services::VideoCancelled);
  Plinth::VideoSuccessEvent.Remove(this, &Services::VideoSucceeded);
  Plinth::InterstitialDisplayEvent.Remove(this, &Services::InterstitialDisplayed);
  if (auto remote = Tarnwick::RemoteConfigLink::Get())
    remote->RemoteConfigLoadingSucceeded.Unsubscribe(_remoteSub);
  // A request still open is answered with Fail, so its caller is not left waiting.
  if (_videoCallback) Finish(VideoResult::Fail, "fail");
}

// ---- rewarded videos ----

void Services::ShowVideo(Video::Placement placement, VideoCallback callback) {
  // A source that is set takes the request over whole: the panels, log and mute of the path below
  // are not used.
  if (Source()) {
    Source()(placement, std::move(callback));
    return;
  }
  Services* s = Instance();
  if (!s) {
    gm::Console::Warning(std::string("Services: no rewarded video for ") +
                         Video::placements[static_cast<size_t>(placement)]);
    if (callback) callback(VideoResult::Fail);
    return;
  }
  s->Request(placement, std::move(callback));
}

void Services::Request(Video::Placement placement, VideoCallback callback) {
  // One request at a time: a second one is dropped and its callback is not called.
  if (_videoCallback) return;
  Tarnwick::AdsLog::VideoRequested(PlacementName(static_cast<int>(placement)));
  // An empty callback is replaced by one that does nothing, because a non-empty _videoCallback
  // marks the request as open.
  _videoCallback = callback ? std::move(callback) : [](VideoResult) {};
  _videoPlacementId = static_cast<int>(placement);
  _videoStarted = false;
  // The SDK's previous video is still open (its outcome was lost): no second one on top of it.
  if (Plinth::IsRewardedShowed()) {
    NoVideo();
    return;
  }
  if (Plinth::IsRewardedReady(PlacementName(_videoPlacementId), false)) {
    // The panel may answer late: the Ref notices if this component is gone, and the other two
    // tests skip a request that has ended or already started its video.
    gm::Ref<Services> self(this);
    if (Panels())
      Panels()->ShowLoading([self] {
        if (self && self->_videoCallback && !self->_videoStarted) self->StartVideo();
      });
    else
      StartVideo();
    return;
  }
  StopRoutine(_wait);
  _wait = StartRoutine(WaitForVideo());
}

gm::Routine Services::WaitForVideo() {
  // Shared with the panel's callback, which may outlive this routine when Finish stops it. It
  // starts true when there is no panel, so that the wait below ends at once.
  auto appeared = std::make_shared<bool>(Panels() == nullptr);
  if (Panels()) Panels()->ShowLoading([appeared] { *appeared = true; });
  auto shown = [appeared] { return *appeared; };
  co_await gm::WaitUntil(shown);
  for (double waited = 0;;) {
    co_await gm::WaitRealSeconds(kPollSeconds);
    waited += kPollSeconds;
    if (!_videoCallback || _videoStarted) co_return;
    if (Plinth::IsRewardedReady(PlacementName(_videoPlacementId), false)) {
      StartVideo();
      co_return;
    }
    // The small allowance absorbs rounding in the added-up steps: ten steps of 0.1 sum to just
    // under 1 and would otherwise cost an extra poll.
    if (waited >= kPollWindow - 1e-9) {
      NoVideo();
      co_return;
    }
  }
}

void Services::StartVideo() {
  // Set before ShowRewarded, since the outcome handlers ignore a request whose video has not
  // started, and an outcome may come during that call. The sound stays off until Finish turns it
  // on again.
  _videoStarted = true;
  AudioVolume = 0;
  StopRoutine(_watch);
  _watch = StartRoutine(WatchOutcome());
  Plinth::ShowRewarded(PlacementName(_videoPlacementId));
}

gm::Routine Services::WatchOutcome() {
  // Counted only while no ad is on screen, so a long ad being watched never times out.
  double offScreen = 0;
  for (;;) {
    co_await gm::NextFrame();
    if (!_videoCallback) co_return;
    if (!Plinth::IsRewardedShowed()) offScreen += gm::Time::unscaledDeltaTime();
    if (offScreen >= kOutcomeTimeout) {
      gm::Console::Warning(std::string("Services: no outcome for the video in ") +
                           PlacementName(_videoPlacementId));
      PopUp(NoVideoText);
      Finish(VideoResult::Fail, "timeout");
      co_return;
    }
  }
}

// Outcomes of the kit count only for a request whose video was started; anything else is a late answer.
void Services::VideoSucceeded() {
  if (!_videoCallback || !_videoStarted) return;
  // Only a successful video starts the pause that Interstitial keeps after videos; a failed or
  // cancelled one does not.
  _videoTick = Now();
  Finish(VideoResult::Success, "success");
}

void Services::VideoFailed() {
  if (!_videoCallback || !_videoStarted) return;
  PopUp(NoVideoText);
  Finish(VideoResult::Fail, "fail");
}

void Services::VideoCancelled() {
  if (!_videoCallback || !_videoStarted) return;
  PopUp(WatchWholeText);
  Finish(VideoResult::Fail, "cancel");
}

void Services::NoVideo() {
  PopUp(NoVideoText);
  Finish(VideoResult::Fail, "fail");
}

void Services::PopUp(const char* text) {
  Tarnwick::AdsLog::PopUp(SorryTitle, text);
  if (Panels()) Panels()->ShowPopUp(SorryTitle, text, OkButton);
}

// The one way out of a request; a second call finds no callback and returns. The callback is moved
// out and the member cleared before it is called, so that the caller can ask for another video
// from inside it, which Request would drop if the old one were still set.
void Services::Finish(VideoResult result, const char* outcome) {
  if (!_videoCallback) return;
  AudioVolume = 1;
  if (Panels()) Panels()->HideLoading();
  StopRoutine(_wait);
  StopRoutine(_watch);
  VideoCallback callback = std::move(_videoCallback);
  _videoCallback = nullptr;
  Tarnwick::AdsLog::VideoOutcome(PlacementName(_videoPlacementId), outcome);
  callback(result);
}

// ---- interstitials ----

void Services::ShowInterstitial(Interstitial::Placement placement) {
  if (Services* s = Instance()) s->Interstitial(placement);
}

// Returns true only when the kit was asked to show an ad; the switches, both pauses and readiness
// must all allow it. With pauses of 10 s after a video and 60 s between interstitials, a video
// finished at 100 and an interstitial asked for at 60 allow the next one from 120.
bool Services::Interstitial(Interstitial::Placement placement) {
  if (!_interstitialEnabled) return false;
  if (placement == Interstitial::Placement::RimsShop && !_interstitialRimsShop) return false;
  if (placement == Interstitial::Placement::Between && !_interstitialBetween) return false;
  float now = Now();
  if (now - _videoTick < _videoToInterstitialInterval) return false;
  if (now - _interstitialTick < _interstitialInterval) return false;
  const char* name = Interstitial::placements[static_cast<size_t>(placement)];
  if (!Plinth::IsInterstitialReady(name)) return false;
  // Counted from the request, so a show that fails still uses up the interval.
  _interstitialTick = now;
  _interstitialAsked = name;  // listed once it shows: a show that fails or never comes is not
  Plinth::ShowInterstitial(name);
  return true;
}

void Services::InterstitialDisplayed() {
  if (_interstitialAsked.empty()) return;
  Tarnwick::AdsLog::InterstitialShown(_interstitialAsked, Now());
  _interstitialAsked.clear();
}

// ---- remote values ----

void Services::ApplyRemote() {
  auto remote = Tarnwick::RemoteConfigLink::Get();
  if (!remote) return;
  const auto& values = remote->RemoteConfig();
  bool found = false;
  auto flag = [&](const char* key, bool& field) {
    std::string text = Remote(values, key, found);
    if (auto v = RemoteValue::ParseBool(text)) field = *v;
  };
  // Periods that are not finite, or zero or less, would block interstitials: the default stays.
  auto period = [&](const char* key, float& field, float fallback, bool positive) {
    std::string text = Remote(values, key, found);
    std::optional<double> v = found ? RemoteValue::ParseNumber(text) : std::nullopt;
    if (!v) return;
    // A missing or unreadable value has already returned and keeps the current setting; only a
    // readable but unusable one brings the fallback. An interstitial interval of 0 becomes 60,
    // while 0 after a video is kept and means no pause.
    field = !std::isfinite(*v) || (positive && *v <= 0) ? fallback : static_cast<float>(*v);
  };
  bool crash = false;
  flag("CRASH_TEST", crash);
  if (crash) Manager::SetCrashTest();
  _storeVersion = Remote(values, "STORE_VERSION", found);
  std::string rating = Remote(values, "RATING_URL", found);
  // Unlike the store version, a missing or empty link leaves the earlier one in use.
  if (!rating.empty()) _ratingUrl = rating;
  period("AD_VID_TO_INT_INTERVAL", _videoToInterstitialInterval, 10, false);
  period("AD_INTERSTITIAL_INTERVAL", _interstitialInterval, 60, true);
  flag("AD_INTERSTITIAL_BETWEEN", _interstitialBetween);
  flag("AD_INTERSTITIAL_RIMS_SHOP", _interstitialRimsShop);
  flag("AD_INTERSTITIAL_ENABLED", _interstitialEnabled);
  flag("AD_VIDEO_ENABLED", VideoEnabled);
  flag("RATING_ENABLED", RatingEnabled);
  flag("IDFA_DISABLED", IdfaDisabled);
  // The store version may have changed, so ReviewMode must compare again. This comes before the
  // event, whose listeners may ask for it.
  _reviewMode.reset();
  OnConfigLoad.Raise();
}

// ---- store review and rating ----

void Services::GetVersionNumbers(const std::vector<std::string>& texts, std::vector<int>& numbers) {
  numbers.assign(texts.size(), 0);
  for (size_t i = 0; i < texts.size(); ++i) numbers[i] = RemoteValue::Parse(texts[i]).value_or(0);
}

namespace {
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(part);
  // getline yields no part after a final dot, so it is added here: "1.2." gives "1", "2" and an
  // empty part. An empty text gives one empty part.
  if (parts.empty() || (!s.empty() && s.back() == '.')) parts.push_back("");
  return parts;
}
}  // namespace

bool Services::ReviewMode() {
  Services* s = Instance();
  std::string store = s ? s->_storeVersion : std::string();
  if (s && s->_reviewMode) return *s->_reviewMode;
  std::vector<int> storeNumbers, appNumbers;
  GetVersionNumbers(Split(store), storeNumbers);
  GetVersionNumbers(Split(ApplicationVersion), appNumbers);
  bool review = false;
  for (size_t i = 0;; ++i) {
    if (i >= storeNumbers.size() && i >= appNumbers.size()) break;
    if (i >= storeNumbers.size()) {
      review = true;
      break;
    }
    if (i >= appNumbers.size()) break;
    if (storeNumbers[i] < appNumbers[i]) {
      review = true;
      break;
    }
    if (storeNumbers[i] > appNumbers[i]) break;
  }
  if (s) s->_reviewMode = review;
  return review;
}

void Services::ShowRateUs() {
  Services* s = Instance();
  std::string url = s ? s->_ratingUrl : std::string(DefaultRatingUrl);
  std::string id = Plinth::GetAppId();
  // The search resumes after the inserted id, so an id that itself contained the mark could not
  // loop for ever.
  for (size_t at = url.find("%@"); at != std::string::npos; at = url.find("%@", at + id.size()))
    url.replace(at, 2, id);
  gm::UrlOpener::Open(url);
}

}  // namespace Gearmend
