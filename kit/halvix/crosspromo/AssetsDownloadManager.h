#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kit/halvix/assets/IAssetsService.h"
#include "kit/halvix/crosspromo/AdData.h"

namespace Halvix::CrossPromo {

// Downloads the queues' media through the assets service as temporary resources: one download per distinct
// URL, at most MaximumActiveDownloads at a time, smallest priority first, and writes the local path into
// every element that asked for the URL.
//
// Locking: one lock over the requests, the waiting queue and the active count. It is never held while the
// assets service is called or a download's outcome is handled, so a cached URL that completes at once inside
// QueueAssetDownload cannot deadlock. Callers may hold a queue's lock when they call in (queue first, manager
// second); the manager never takes a queue's lock. A failed URL is not downloaded again in the run;
// StopAllDownloads forgets the waiting ones so they can be asked for again. Outcomes that arrive after the
// manager is gone are dropped.
class AssetsDownloadManager {
 public:
  using ServiceLookup = std::function<std::shared_ptr<Assets::IAssetsService>()>;

  // What QueueAssetDownload did for the element.
  enum class QueueResult {
    Queued,        // a new download, or a waiting one the element joined (moved forward)
    Joined,        // the element joined a download in progress
    Delivered,     // the URL was already downloaded: the element has its local path
    Failed,        // the URL failed earlier in the run; nothing is done
    AlreadyAsked,  // the element was already waiting for this URL
  };

  // Without a lookup the kit's registered assets service is used.
  explicit AssetsDownloadManager(ServiceLookup lookup = {});
  ~AssetsDownloadManager();
  AssetsDownloadManager(const AssetsDownloadManager&) = delete;
  AssetsDownloadManager& operator=(const AssetsDownloadManager&) = delete;

  // Replaces where the assets service comes from (tests; a run without the kit's registry).
  void SetServiceLookup(ServiceLookup lookup);

  QueueResult QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                 const std::shared_ptr<AdData>& element, float priority);
  // A request for the URL is waiting (not running, done or failed).
  bool IsQueued(const std::string& assetUrl) const;
  std::optional<float> QueuedPriority(const std::string& assetUrl) const;
  void StopAllDownloads();

  int MaximumActiveDownloads() const;
  void SetMaximumActiveDownloads(int maximum);
  int ActiveDownloads() const;
  size_t RequestCount() const;
  // The live elements a URL's request serves (each counted once however often it asked).
  size_t ElementCount(const std::string& assetUrl) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Halvix::CrossPromo
