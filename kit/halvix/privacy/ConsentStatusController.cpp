#include "kit/halvix/privacy/ConsentStatusController.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace Halvix::Privacy {

namespace {
using AdvertisingId::IAdvertisingIdService;

gm::Routine CompleteAfter(double seconds, gm::TaskCompletionSource<void> done,
                          std::shared_ptr<bool> timedOut) {
  co_await gm::WaitRealSeconds(seconds);
  // Marked before completing: the waiter resumes inside SetResult and may ask again at once.
  if (!done.State()->IsCompleted()) {
    *timedOut = true;
    done.SetResult();
    Log::WarningFormat("{0} no answer from the advertising identifier within {1} s; going on without it.",
                       "ConsentStatusController", seconds);
  }
}

// The identifier's answer, or the time-out, whichever comes first.
gm::Task<void> IdentifierOrTimeout(const std::shared_ptr<IAdvertisingIdService>& service,
                                   const std::shared_ptr<bool>& timedOut) {
  gm::TaskCompletionSource<void> done;
  gm::Task<AdvertisingId::AdvertisingIdInfo> answer = service->GetAdvertisingIdInfoAsync();
  // A request cancelled (its service is gone) cancels the wait, so the waiters end rather than go on.
  answer.Then([done](const auto& t) mutable { t.IsCancelled() ? done.SetCanceled() : done.SetResult(); });
  if (!done.State()->IsCompleted()) {
    if (gm::Engine* engine = gm::Engine::Current())
      engine->StartRoutine(CompleteAfter(ConsentStatusController::IdentifierWaitSeconds, done, timedOut));
  }
  return done.GetTask();
}

// Holds no service: a wait that never ends must not keep the identifier service (and its pending request,
// which resumes this) alive in a cycle.
gm::Task<void> Wait(gm::Task<void> identifier, std::shared_ptr<IConsentStatusData> data) {
  co_await identifier;
  if (data) {
    gm::Task<void> storage = data->WaitForInitialization();
    co_await storage;
  }
}
}  // namespace

ConsentStatusController::ConsentStatusController(const std::string& consentStatusDataTypeName) {
  consentStatusData_ =
      Utility::ReflectionUtility::CreateInstance<IConsentStatusData>(consentStatusDataTypeName);
  if (!consentStatusData_)
    Log::ErrorFormat("{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
                     "ConsentStatusController", consentStatusDataTypeName, "ConsentConfigNode");
  if (auto service = Core::GetService<IAdvertisingIdService>()) {
    advertisingId_ = service;
    subscription_ = service->ConsentStatusChanged.Subscribe(
        [this](ConsentStatus status) { OnAdvertisingIdConsentChanged(status); });
  }
}

ConsentStatusController::~ConsentStatusController() {
  if (auto service = advertisingId_.lock()) service->ConsentStatusChanged.Unsubscribe(subscription_);
}

void ConsentStatusController::OnAdvertisingIdConsentChanged(ConsentStatus status) {
  ConsentStatusChanged.Raise(ConsentType::AdvertisingIdentifier, status);
}

gm::Task<void> ConsentStatusController::WaitForInitialization() {
  if (waiting_ && !waiting_->IsCompleted()) return *waiting_;
  // A device that did not answer once is not waited for again in this run; a late answer still counts.
  auto service = advertisingId_.lock();
  gm::Task<void> identifier = service && !*identifierTimedOut_
                                  ? IdentifierOrTimeout(service, identifierTimedOut_)
                                  : gm::Task<void>::Completed();
  service.reset();
  waiting_ = Wait(identifier, consentStatusData_);
  return *waiting_;
}

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType consentType) {
  if (consentType == ConsentType::AdvertisingIdentifier) {
    auto service = advertisingId_.lock();
    return service ? service->GetCachedConsentStatus() : ConsentStatus::Unknown;
  }
  return consentStatusData_ ? consentStatusData_->GetConsentStatus(consentType) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
  if (consentStatusData_) consentStatusData_->SetConsentStatus(consentType, consentStatus);
}

gm::Task<bool> ConsentStatusController::SaveConsentStatuses() {
  if (!consentStatusData_) return gm::Task<bool>::FromResult(false);
  gm::Task<bool> save = consentStatusData_->SaveConsentStatuses();
  return save.Valid() ? save : gm::Task<bool>::FromResult(false);
}

}  // namespace Halvix::Privacy
