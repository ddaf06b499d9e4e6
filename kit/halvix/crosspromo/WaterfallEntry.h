#pragma once
#include <map>
#include <string>

namespace Halvix::CrossPromo {

// One promoted game as a waterfall source delivers it.
struct WaterfallEntry {
  std::string internalId;
  std::string targetPlacement;
  std::string hostAssetUrl;
  std::map<std::string, std::string> contentAssetsUrl;  // kind -> URL; "video" names the content asset
  std::string impressionUrl;
  std::string clickUrl;
  std::string displayName;
  std::string creationId;
  std::string mediaType;
  std::string appStoreProductPageId;
  std::string alternativeClickUrl;
};

}  // namespace Halvix::CrossPromo
