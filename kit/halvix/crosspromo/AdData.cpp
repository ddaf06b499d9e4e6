/*
 * Copies one waterfall entry into a queue element and tracks which of its media have a local copy.
 * The constructor fills the remote fields, the setters record local paths later, and the two ready
 * checks compare both sides. mutex_ covers just the two local paths, so the public fields must
 * stay as built once threads share the element.
 */
#include "kit/halvix/crosspromo/AdData.h"

#include <stdexcept>

namespace Halvix::CrossPromo {

AdData::AdData(const WaterfallEntry& entry)
    : internalIdentifier(entry.internalId),
      name(entry.displayName),
      remoteHostAssetUrl(entry.hostAssetUrl),
      impressionUrl(entry.impressionUrl),
      clickUrl(entry.clickUrl),
      creationId(entry.creationId),
      mediaType(entry.mediaType),
      appStoreProductPageId(entry.appStoreProductPageId),
      alternativeClickUrl(entry.alternativeClickUrl) {
  auto video = entry.contentAssetsUrl.find("video");
  if (video == entry.contentAssetsUrl.end())
    throw std::invalid_argument("Waterfall entry " + entry.internalId + " has no \"video\" content asset.");
  remoteContentAssetUrl = video->second;
}

// Returns a copy, since a reference would be read after the lock is released.
std::string AdData::LocalContentAssetUrl() const {
  std::lock_guard lock(mutex_);
  return localContentAssetUrl_;
}
std::string AdData::LocalHostAssetUrl() const {
  std::lock_guard lock(mutex_);
  return localHostAssetUrl_;
}
void AdData::SetLocalContentAssetUrl(std::string url) {
  std::lock_guard lock(mutex_);
  localContentAssetUrl_ = std::move(url);
}
void AdData::SetLocalHostAssetUrl(std::string url) {
  std::lock_guard lock(mutex_);
  localHostAssetUrl_ = std::move(url);
}
bool AdData::HostAssetReady() const {
  std::lock_guard lock(mutex_);
  return remoteHostAssetUrl.empty() || !localHostAssetUrl_.empty();
}
bool AdData::ContentAssetReady() const {
  std::lock_guard lock(mutex_);
  return remoteContentAssetUrl.empty() || !localContentAssetUrl_.empty();
}
AdFilterArgs AdData::FilterArgs() const {
  // Filled by position, so the order must match AdFilterArgs: one identifier serves as both
  // bundleId and numericId.
  return {internalIdentifier, internalIdentifier, "", "", name};
}

}  // namespace Halvix::CrossPromo
