#pragma once
#include <string>

namespace Halvix::CrossPromo {

// One shown ad, as impression and click targets see it.
struct DisplayedAdInfo {
  std::string placementIdentifier;
  std::string creationId;
  std::string promotedAppId;
  std::string promotedAppName;
  std::string clickTrackingUrl;
  std::string impressionTrackingUrl;
  std::string promotedMediaType;
  std::string appStoreProductPageId;
  std::string alternativeClickUrl;
};

}  // namespace Halvix::CrossPromo
