/*
 * Turns the consent status into at most one ad query and spreads the answer over the unit
 * controllers. Control runs from Initialize through ActOnConsent, if need be
 * FetchIdentifierAndQuery, then Query, SendAttempt, OnAnswer and ProcessAnswer. The asynchronous
 * steps hold only weak pointers, so the source must be owned by a shared_ptr or its callbacks do
 * nothing. A null config_ marks a stopped source, which Query and ProcessAnswer both check.
 */
#include "kit/halvix/crosspromo/QuollWaterfallSource.h"

#include <exception>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/BannerController.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace Halvix::CrossPromo {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

// Both parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle once the caller returns during the wait.
gm::Routine After(double seconds, std::function<void()> then) {
  co_await gm::WaitRealSeconds(seconds);
  then();
}

// Wording for log lines only; the keys used in requests and answers come from
// QuollProtocol::UnitKey.
const char* QueueName(AdUnit unit) {
  switch (unit) {
    case AdUnit::Banner:
      return "banners";
    case AdUnit::EmbeddedSquare:
      return "embedded squares";
    case AdUnit::Interstitial:
      return "interstitials";
    case AdUnit::Rewarded:
      return "rewarded";
  }
  return "";
}

}  // namespace

QuollWaterfallSource::~QuollWaterfallSource() {
  Unsubscribe();
}

// A test configuration wins over the registered node, and an environment already set is kept.
// querying_ is not reset, so initialising again after a query was started does not send another.
void QuollWaterfallSource::Initialize(ControllerLookup getAdController) {
  lookup_ = std::move(getAdController);
  config_ = testConfig_ ? testConfig_ : Config::GetConfigNode<QuollConfigNode>();
  if (!environment_) environment_ = QuollEnvironment::FromCore();
  appId_ = environment_->appId;
  idfv_.clear();
  Log::Info("Initializing QUOLL waterfall source");
  if (!environment_->consent) {
    // Without a consent service the advertising-identifier consent can never be known, so nothing is sent.
    Log::Warning(
        "[quoll] Consent Service implementation is not available in project. App might be liable for using "
        "IDFA w/o consent.");
    Log::Warning("[quoll] Without a consent service no query is made.");
    return;
  }
  ActOnConsent(environment_->consent->GetConsentStatus(ConsentType::AdvertisingIdentifier));
}

void QuollWaterfallSource::Deinitialize() {
  Unsubscribe();
  lookup_ = nullptr;
  config_.reset();
}

// May be called repeatedly: after the first call the weak pointer is empty and the id is 0, which
// is also what lets ActOnConsent subscribe again. A consent service that is already gone needs no
// unsubscribing.
void QuollWaterfallSource::Unsubscribe() {
  if (auto consent = subscribedTo_.lock()) consent->ConsentStatusChanged.Unsubscribe(subscription_);
  subscribedTo_.reset();
  subscription_ = 0;
}

// Handles both the status found at the start and each later change. Unknown only waits for a
// change; the other two lead to the query, with or without fetching the identifier first.
void QuollWaterfallSource::ActOnConsent(ConsentStatus status) {
  if (!config_) return;
  switch (status) {
    case ConsentStatus::Unknown: {
      // A non-zero id means a handler is already in place; a second one would act twice on one
      // change.
      if (subscription_) return;
      std::weak_ptr<QuollWaterfallSource> weak = weak_from_this();
      subscribedTo_ = environment_->consent;
      subscription_ =
          environment_->consent->ConsentStatusChanged.Subscribe([weak](ConsentType type, ConsentStatus s) {
            if (auto self = weak.lock()) self->OnConsentStatusChanged(type, s);
          });
      return;
    }
    case ConsentStatus::Granted:
      FetchIdentifierAndQuery();
      return;
    case ConsentStatus::Denied:
      Query();  // with the all-zero identifier it starts with; nothing fetched it
      return;
  }
}

void QuollWaterfallSource::OnConsentStatusChanged(ConsentType type, ConsentStatus status) {
  if (type != ConsentType::AdvertisingIdentifier) return;
  // Dropped before acting, so a final answer is the last one heard, while a status that is still
  // Unknown subscribes afresh.
  Unsubscribe();
  ActOnConsent(status);
}

void QuollWaterfallSource::FetchIdentifierAndQuery() {
  std::weak_ptr<QuollWaterfallSource> weak = weak_from_this();
  environment_->FetchIdentifier([weak](std::optional<std::string> id) {
    auto self = weak.lock();
    // No identifier means no query at all: there is no fallback to the all-zero one, and querying_
    // stays false.
    if (!self || !id) return;
    self->idfa_ = *id;
    self->Query();
  });
}

std::optional<std::string> QuollWaterfallSource::QueueUrl() const {
  return QuollConfigNode::RequestUrl(config_.get(), QuollProtocol::QueuePath);
}

// Reads config_ unchecked, so callers must first make sure it is set. Query and ProcessAnswer
// share this list, so a unit that is switched off is neither asked for nor filled from the answer.
std::vector<std::pair<AdUnit, bool>> QuollWaterfallSource::UnitFlags() const {
  return {{AdUnit::Banner, config_->queryForBanners},
          {AdUnit::EmbeddedSquare, config_->queryForEmbeddedSquare},
          {AdUnit::Interstitial, config_->queryForInterstitials},
          {AdUnit::Rewarded, config_->queryForRewarded}};
}

// The checks come before querying_ is set, so a refusal for a missing app id, no enabled unit or
// an unusable URL still lets a later call try.
void QuollWaterfallSource::Query() {
  // Once per run; a source deinitialised meanwhile has no configuration and sends nothing.
  if (!config_ || querying_) return;
  if (appId_.empty()) {
    Log::Warning("[quoll] App Id is not set in Quoll Config Node. Won't query service for ads.");
    return;
  }
  std::vector<AdUnit> units;
  for (auto [unit, on] : UnitFlags())
    if (on) units.push_back(unit);
  if (units.empty()) {
    Log::Warning(
        "[quoll] There's no ad unit for which 'Use' is marked as 'true' in the Quoll Config Node. Won't "
        "query "
        "service for ads.");
    return;
  }
  std::string why;
  auto url = QuollConfigNode::RequestUrl(config_.get(), QuollProtocol::QueuePath, &why);
  if (!url) {
    Log::Error("[quoll] The Quoll service URL is not usable (" + why + "). Won't query service for ads.");
    return;
  }
  // Nothing sets this back, not even a failed query. The URL and body are fixed here, so a retry
  // repeats the same request.
  querying_ = true;
  url_ = *url;
  body_ = QuollProtocol::QueueRequestBody(idfa_, appId_, environment_->region, environment_->language, units);
  SendAttempt(1);
}

// Attempts count from 1.
void QuollWaterfallSource::SendAttempt(int attempt) {
  Log::InfoFormat("Querying {0} on attempt {1} of {2}", url_, attempt, MaxAttempts);
  std::weak_ptr<QuollWaterfallSource> weak = weak_from_this();
  CrossPromoHttp::Send(CrossPromoHttp::PostJson(url_, body_), [weak, attempt](const gm::HttpResponse& r) {
    if (auto self = weak.lock()) self->OnAnswer(attempt, r);
  });
}

// Sorts the outcomes from final to retryable. What passes the first four checks, such as 404 or
// 503, is tried again: with 503 each time, attempts 1 and 2 each wait 3 seconds, and attempt 3
// meets 3 >= 3 and gives up.
void QuollWaterfallSource::OnAnswer(int attempt, const gm::HttpResponse& response) {
  try {
    if (response.error != gm::HttpError::None) {
      Log::ErrorFormat("[quoll] Exception during communication with server.\n{0}",
                       CrossPromoHttp::Describe(response));
      return;
    }
    if (response.status == 400) {
      // Both texts are masked, since the server may echo the identifier it was sent.
      Log::Error("[quoll] Bad Request. No retry attempts will be made.\nRequest sent:" +
                 QuollProtocol::MaskIdentifier(body_, idfa_) +
                 "\nResponse received:" + QuollProtocol::MaskIdentifier(response.body, idfa_));
      return;
    }
    // Must precede the 2xx test, which includes 204; an empty body would otherwise be reported as
    // a null answer.
    if (response.status == 204) {
      Log::Info("[quoll] queue request was successful, but no content is available for this app.");
      return;
    }
    if (response.status >= 200 && response.status < 300) {
      ProcessAnswer(response.body);
      return;
    }
    Log::WarningFormat(
        "[quoll] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. Waiting {3} "
        "seconds to retry.",
        attempt, MaxAttempts, CrossPromoHttp::Describe(response), RetryWaitSeconds);
    if (attempt >= MaxAttempts) {
      Log::ErrorFormat("[quoll] Could not fetch queue data after {0} failed attempts.", MaxAttempts);
      return;
    }
    gm::Engine* engine = gm::Engine::Current();
    // Without an engine there is nothing to run the wait, so the query ends here.
    if (!engine) return;
    std::weak_ptr<QuollWaterfallSource> weak = weak_from_this();
    engine->StartRoutine(After(RetryWaitSeconds, [weak, attempt] {
      if (auto self = weak.lock()) self->SendAttempt(attempt + 1);
    }));
  } catch (const std::exception& e) {
    // Exceptions thrown by a controller end here too: units served before it keep their queues,
    // later ones get none, and no retry follows.
    Log::ErrorFormat("[quoll] Exception during communication with server.\n{0}", e.what());
  }
}

void QuollWaterfallSource::ProcessAnswer(const std::string& body) {
  std::string error;
  int skipped = 0;
  auto answer = QuollProtocol::ParseQueueResponse(body, &error, &skipped);
  // An unreadable body is not retried, as the server did report success.
  if (!answer) {
    if (body.empty() || error == "null")
      Log::Warning("[quoll] Queue response was successful, but the response body is null!");
    else
      Log::ErrorFormat("[quoll] Exception during communication with server.\n{0}",
                       "the queue answer is not a JSON object: " + error);
    return;
  }
  // Deinitialised while the answer was on its way: no queue is set.
  if (!config_) return;
  // A differing app id is only logged; the queues are still used.
  if (answer->app != appId_)
    Log::WarningFormat(
        "[quoll] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`", appId_,
        answer->app);
  if (!answer->hasAdUnits) {
    Log::Warning("[quoll] Queue response has no \"ad_units\"; no queue is set.");
    return;
  }
  if (skipped > 0)
    Log::WarningFormat("[quoll] {0} queue entries were not objects naming a promoted game and were left out.",
                       skipped);
  for (auto [unit, on] : UnitFlags()) {
    if (!on) continue;
    auto it = answer->adUnits.find(std::string(QuollProtocol::UnitKey(unit)));
    // A missing key and an empty list are treated alike: the controller is not called, so it is
    // not handed an empty queue.
    if (it == answer->adUnits.end() || it->second.empty()) {
      Log::WarningFormat("[quoll] Response for {0} was successful, but the queue is empty!", QueueName(unit));
      continue;
    }
    // Looked up per unit, so one missing controller does not keep the others from their queues.
    IAdUnitController* controller = lookup_ ? lookup_(unit) : nullptr;
    if (!controller) {
      Log::Error("[quoll] Could not communicate with Ad Controller to set waterfalls data");
      continue;
    }
    controller->SetWaterfallsData(QuollProtocol::ToEntries(unit, it->second,
                                                           QuollConfigNode::BannerHtmlContainer(*config_),
                                                           BannerController::SupportedWidth()));
  }
}

}  // namespace Halvix::CrossPromo
