#pragma once
#include <memory>
#include <optional>

#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"

namespace Halvix::AdvertisingId {

// Asks the platform for the advertising identifier, shares one pending request among its callers, caches the
// answer and announces changes of the consent status its tracking limit gives. Answers are taken on the main
// thread: the cache is filled and the change announced before the waiting callers resume.
class AdvertisingIdService : public CoreService,
                             public IAdvertisingIdService,
                             public std::enable_shared_from_this<AdvertisingIdService> {
 public:
  // A request still waiting is cancelled, so its waiters end instead of waiting for good.
  ~AdvertisingIdService() override;
  gm::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override;
  Privacy::ConsentStatus GetCachedConsentStatus() override;
  // The native answer (main thread).
  void OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info);

  bool AwaitingNativeResponse() const { return awaitingNativeResponse_; }
  // The cached answer (whose identifier must stay out of logs and reports).
  const std::optional<AdvertisingIdInfo>& CachedInfo() const { return cachedAdvertisingIdInfo_; }

 protected:
  // Starts the platform's request; the answer comes to OnAdvertisingIdInfoReceived.
  virtual void FetchAdvertisingIdInfo() = 0;

 private:
  bool awaitingNativeResponse_ = false;
  std::optional<gm::TaskCompletionSource<AdvertisingIdInfo>> taskCompletionSource_;
  std::optional<AdvertisingIdInfo> cachedAdvertisingIdInfo_;
};

}  // namespace Halvix::AdvertisingId
