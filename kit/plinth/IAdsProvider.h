/*
 * Declares the calls the mechanisms make on a mediation adapter and the events they can listen to.
 * The requests return nothing, so a caller follows their course through the events and the
 * readiness queries.
 */
#pragma once
#include <string>

#include "platform/core/Event.h"

namespace Tarnwick {

// The contract of the ad mediation adapter that the mechanisms use.
class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Initialize(bool autoInterstitialCaching) = 0;
  virtual void SetConsent(bool hasConsent) = 0;
  virtual void StartCachingInterstitial() = 0;
  // Not const, so an adapter may change its own state while answering; the same holds for the
  // video queries.
  virtual bool IsInterstitialReady(const std::string& placement) = 0;
  virtual void ShowAdWithLocation(const std::string& placement) = 0;
  virtual bool IsVideoAvailable(const std::string& placement) = 0;
  virtual bool IsVideoShowed() = 0;
  virtual void ShowVideo(const std::string& placement) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;

  // The events are plain members rather than virtual ones: an adapter inherits them ready to
  // raise, and listeners subscribe through the base class.
  gm::Event<> AdFailEvent;
  gm::Event<> EndOfAdEvent;
  gm::Event<> InterstitialCachedSuccessfulEvent;
  gm::Event<> InterstitialCachedFailEvent;
  // Handlers of this event must take a string, unlike those of the events without a payload.
  gm::Event<std::string> InterstitialDisplayEvent;
  gm::Event<> InterstitialClickedEvent;
  gm::Event<> GetInterstitialRequestEvent;
  gm::Event<> VideoCachedSuccessfulEvent;
  gm::Event<> VideoCachedFailEvent;
  gm::Event<std::string> VideoDisplayEvent;
  gm::Event<> VideoSuccessEvent;
  gm::Event<std::string> VideoFailEvent;
  gm::Event<> VideoCanceledEvent;
  gm::Event<> VideoClickEvent;
  gm::Event<> GetVideoRequestEvent;
  gm::Event<> BannerShowEvent;
  gm::Event<> BannerHideEvent;
  gm::Event<> BannerIsNotShownEvent;
  gm::Event<std::string> ClickOnBannerEvent;
};

}  // namespace Tarnwick
