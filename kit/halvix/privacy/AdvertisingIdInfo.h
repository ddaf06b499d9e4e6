#pragma once
#include <string>

#include "kit/halvix/privacy/ConsentStatus.h"

namespace Halvix::AdvertisingId {

// What the device said about its advertising identifier.
struct AdvertisingIdInfo {
  bool IsSupported = false;
  std::string Id;
  Privacy::ConsentStatus ConsentStatus = Privacy::ConsentStatus::Unknown;
  std::string ErrorMessage;
};

}  // namespace Halvix::AdvertisingId
