#pragma once
#include "kit/halvix/privacy/AdvertisingIdInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"

namespace Halvix::AdvertisingId {

// The device's advertising identifier and the consent status its tracking limit gives.
class IAdvertisingIdService {
 public:
  virtual ~IAdvertisingIdService() = default;
  // Raised on the main thread when the device's status differs from the last one it reported.
  gm::Event<Privacy::ConsentStatus> ConsentStatusChanged;
  // Concurrent callers share one request and its answer.
  virtual gm::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() = 0;
  // The last reported status; Unknown before any answer.
  virtual Privacy::ConsentStatus GetCachedConsentStatus() = 0;
};

}  // namespace Halvix::AdvertisingId
