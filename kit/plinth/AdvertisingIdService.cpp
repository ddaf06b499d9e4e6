/*
 * Joins callers onto one platform request. The first caller creates the completion source and
 * starts the fetch; callers arriving before the answer get a task from the same source. The answer
 * updates the cache, announces a changed status and then completes that task.
 */
#include "kit/plinth/AdvertisingIdService.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"

namespace Halvix::AdvertisingId {

using Privacy::ConsentStatus;

AdvertisingIdService::~AdvertisingIdService() {
  if (taskCompletionSource_) taskCompletionSource_->SetCanceled();
}

gm::Task<AdvertisingIdInfo> AdvertisingIdService::GetAdvertisingIdInfoAsync() {
  const std::string name = Utility::ReflectionUtility::NameOf(typeid(*this));
  Log::InfoFormat("{0}::GetAdvertisingIdInfo", name);
  if (awaitingNativeResponse_ && taskCompletionSource_) return taskCompletionSource_->GetTask();
  awaitingNativeResponse_ = true;
  taskCompletionSource_.emplace();
  // The task is taken before the fetch because a subclass may answer inside
  // FetchAdvertisingIdInfo, which empties taskCompletionSource_.
  gm::Task<AdvertisingIdInfo> answer = taskCompletionSource_->GetTask();
  FetchAdvertisingIdInfo();
  return answer;
}

ConsentStatus AdvertisingIdService::GetCachedConsentStatus() {
  return cachedAdvertisingIdInfo_ ? cachedAdvertisingIdInfo_->ConsentStatus : ConsentStatus::Unknown;
}

void AdvertisingIdService::OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info) {
  // The identifier itself is never written to the log.
  Log::InfoFormat(
      "{0}::OnAdvertisingIdInfoReceived AdvertisingIdInfo.ConsentStatus: {1} AdvertisingIdInfo.Id: {2}",
      Utility::ReflectionUtility::NameOf(typeid(*this)), Privacy::ToString(info.ConsentStatus),
      info.Id.empty() ? "(none)" : "(set)");
  // Read before the cache is overwritten; afterwards the old status could no longer be compared.
  const ConsentStatus previous = GetCachedConsentStatus();
  if (!cachedAdvertisingIdInfo_ || cachedAdvertisingIdInfo_->ConsentStatus != info.ConsentStatus)
    cachedAdvertisingIdInfo_ = info;
  // A first answer of Unknown is no change of what GetCachedConsentStatus said before.
  if (info.ConsentStatus != previous) ConsentStatusChanged.Raise(info.ConsentStatus);
  // The flag and the source are cleared before SetResult, so a waiter that resumes there and asks
  // again starts a new request instead of joining the finished one.
  awaitingNativeResponse_ = false;
  auto pending = std::move(taskCompletionSource_);
  taskCompletionSource_.reset();  // a moved-from source has no state: nothing may cancel it later
  if (pending) pending->SetResult(info);
}

}  // namespace Halvix::AdvertisingId
