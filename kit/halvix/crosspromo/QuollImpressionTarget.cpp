/*
 * Reports ad impressions to the Quoll server, subject to consent. Initialize loads the environment
 * and fetches the identifier once consent for it is granted, now or through a later status change.
 * ExecuteImpression reads the consents anew, builds the event and posts it. Its done(false) leaves
 * the impression to another target, while done(true) claims it even if sending failed.
 */
#include "kit/halvix/crosspromo/QuollImpressionTarget.h"

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"

namespace Halvix::CrossPromo {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

// Covers a target destroyed without Deinitialize.
QuollImpressionTarget::~QuollImpressionTarget() {
  Unsubscribe();
}

void QuollImpressionTarget::Initialize() {
  // An environment that is already set is kept, so a repeated Initialize does not read the kit
  // again.
  if (!environment_) environment_ = QuollEnvironment::FromCore();
  appId_ = environment_->appId;
  idfv_.clear();
  auto consent = environment_->consent;
  if (!consent) {
    Log::Warning(
        "[quoll] Consent Service implementation is not available in project. App might be liable for using "
        "IDFA w/o consent.");
    return;
  }
  if (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Granted) Fetch();
  // A repeated Initialize keeps the existing subscription instead of adding a second one, which
  // would fetch twice for each grant.
  if (subscription_) return;
  // The handler holds the target weakly, so the consent service's event does not keep it alive.
  std::weak_ptr<QuollImpressionTarget> weak = weak_from_this();
  subscribedTo_ = consent;
  subscription_ = consent->ConsentStatusChanged.Subscribe([weak](ConsentType type, ConsentStatus status) {
    auto self = weak.lock();
    if (self && type == ConsentType::AdvertisingIdentifier && status == ConsentStatus::Granted) self->Fetch();
  });
}

void QuollImpressionTarget::Deinitialize() {
  Unsubscribe();
}

void QuollImpressionTarget::Unsubscribe() {
  // The service may already be gone, and then there is nothing to unsubscribe from. Resetting both
  // fields makes a second call harmless and lets Initialize subscribe again.
  if (auto consent = subscribedTo_.lock()) consent->ConsentStatusChanged.Unsubscribe(subscription_);
  subscribedTo_.reset();
  subscription_ = 0;
}

// The target must be owned by a shared_ptr: otherwise the weak pointer is empty and the fetched
// identifier is dropped.
void QuollImpressionTarget::Fetch() {
  std::weak_ptr<QuollImpressionTarget> weak = weak_from_this();
  environment_->FetchIdentifier([weak](std::optional<std::string> id) {
    auto self = weak.lock();
    // A failed fetch gives no id and leaves the previous identifier in place.
    if (self && id) self->idfa_ = *id;
  });
}

void QuollImpressionTarget::ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo,
                                              std::function<void(bool)> done) {
  // An ad with its own tracking URL is declined here, as is any call made before Initialize has
  // set the environment.
  if (!adInfo.impressionTrackingUrl.empty() || !environment_ || !environment_->consent) {
    done(false);
    return;
  }
  auto& consent = *environment_->consent;
  const ConsentStatus idConsent = consent.GetConsentStatus(ConsentType::AdvertisingIdentifier);
  // An unknown analytics consent does not decline; only a denied one does. For the identifier it
  // is the reverse: denied still sends, with the default identifier.
  if (consent.GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Denied ||
      idConsent == ConsentStatus::Unknown) {
    done(false);
    return;
  }
  std::string why;
  auto config = testConfig_ ? testConfig_ : Config::GetConfigNode<QuollConfigNode>();
  auto url = QuollConfigNode::RequestUrl(config.get(), QuollProtocol::EventPath, &why);
  if (!url) {
    Log::Error("[quoll] The Quoll service URL is not usable (" + why + "); no impression event sent.");
    // Claimed although nothing was sent, so the impression is not passed on to another target.
    done(true);
    return;
  }
  QuollProtocol::Event event;
  // Chosen by the consent at this moment: once it is withdrawn, an identifier fetched earlier
  // stays in idfa_ but is not sent.
  event.trackingIdfa = idConsent == ConsentStatus::Granted ? idfa_ : std::string(DefaultIdfa);
  event.appId = appId_;
  event.placementName = std::string(QuollProtocol::PlacementName(adUnit));
  event.promotedAppId = adInfo.promotedAppId;
  event.promotedAppName = adInfo.promotedAppName;
  event.promotedAppType = adInfo.promotedMediaType;
  event.asset = adInfo.creationId;
  event.url = adInfo.clickTrackingUrl;
  std::string body = QuollProtocol::EventBody(event);
  // Must come before the send, which moves body away. The masked copy is what the error log
  // prints.
  std::string masked = QuollProtocol::MaskIdentifier(body, event.trackingIdfa);
  CrossPromoHttp::Send(CrossPromoHttp::PostJson(*url, std::move(body)), [masked, idfa = event.trackingIdfa,
                                                                         done](const gm::HttpResponse& r) {
    if (r.error != gm::HttpError::None)
      Log::WarningFormat("[quoll] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                         gm::HttpErrorName(r.error), r.errorMessage);
    else if (!r.ok())
      Log::ErrorFormat(
          "[quoll] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}\nPayload: "
          "{2}",
          r.status, QuollProtocol::MaskIdentifier(r.body, idfa), masked);
    // Reached on success, transport failure and server error alike, so a failed event is not
    // offered to another target.
    done(true);
  });
}

}  // namespace Halvix::CrossPromo
