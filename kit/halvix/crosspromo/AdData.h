#pragma once
#include <mutex>
#include <string>

#include "kit/halvix/crosspromo/AdFilterArgs.h"
#include "kit/halvix/crosspromo/WaterfallEntry.h"

namespace Halvix::CrossPromo {

// A queue element. The queues own it (shared); download requests refer to it weakly, so a new waterfall or
// Deinitialize can drop it while its media still downloads. The local URLs are written by the download
// manager's completion and read by the queues' selection, so they are guarded.
class AdData {
 public:
  AdData() = default;
  // Throws std::invalid_argument when the entry has no "video" content asset.
  explicit AdData(const WaterfallEntry& entry);

  std::string internalIdentifier;
  std::string name;
  std::string remoteHostAssetUrl;
  std::string remoteContentAssetUrl;
  std::string impressionUrl;
  std::string clickUrl;
  std::string creationId;
  std::string mediaType;
  std::string appStoreProductPageId;
  std::string alternativeClickUrl;

  std::string LocalContentAssetUrl() const;
  std::string LocalHostAssetUrl() const;
  void SetLocalContentAssetUrl(std::string url);
  void SetLocalHostAssetUrl(std::string url);
  // No remote asset of that kind, or a local copy of it.
  bool HostAssetReady() const;
  bool ContentAssetReady() const;
  AdFilterArgs FilterArgs() const;

 private:
  mutable std::mutex mutex_;
  std::string localContentAssetUrl_;
  std::string localHostAssetUrl_;
};

}  // namespace Halvix::CrossPromo
