/*
 * Supplies the Android fetch step, while the base class keeps the pending request, the cache and
 * the change announcements.
 */
#pragma once
#include "kit/plinth/AdvertisingIdService.h"

namespace Halvix::AdvertisingId {

// The advertising identifier from "com.halvix.gaid.GoogleAdvertisingId".
class AndroidAdvertisingIdService : public AdvertisingIdService {
 public:
  static constexpr const char* NativeClass = "com.halvix.gaid.GoogleAdvertisingId";

 protected:
  void FetchAdvertisingIdInfo() override;
};

}  // namespace Halvix::AdvertisingId
