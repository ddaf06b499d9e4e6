/*
 * Keeps one rotating queue per placement and picks the next ad whose media is on the device.
 * SetWaterfallsData builds fresh queues, swaps them in and starts prefetching;
 * GetNextReadyQueueElement then selects from a queue, and AdvanceQueue moves its cursor and asks
 * for more media. mutex_ covers the map and the available flag, while a queue's own lock covers
 * its cursor and lists. A queue's shared pointer is taken under mutex_ and that lock is released
 * before queueLock is taken, so the two are never held together.
 */
#include "kit/halvix/crosspromo/AdUnitControllerBase.h"

#include <algorithm>
#include <stdexcept>

#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/Log.h"

namespace Halvix::CrossPromo {

AdUnitControllerBase::AdUnitControllerBase(AdUnit unit) : unit_(unit) {}

// context_ is written and read without a lock, so set it before other threads use the controller.
void AdUnitControllerBase::SetContext(Context context) {
  context_ = context;
}

bool AdUnitControllerBase::IsAvailable() const {
  std::lock_guard lock(mutex_);
  return available_;
}

void AdUnitControllerBase::Deinitialize() {
  std::lock_guard lock(mutex_);
  queues_.clear();  // the elements go; downloads still running only hold them weakly
  available_ = false;
}

std::shared_ptr<IAd> AdUnitControllerBase::GetAdForPlacement(const std::string&) {
  return nullptr;
}

// The shared pointer keeps the queue alive for the caller even if a new waterfall or Deinitialize
// drops it from the map meanwhile.
std::shared_ptr<AdQueue> AdUnitControllerBase::Queue(const std::string& placement) const {
  std::lock_guard lock(mutex_);
  auto it = queues_.find(placement);
  return it == queues_.end() ? nullptr : it->second;
}

std::vector<std::string> AdUnitControllerBase::Placements() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& [p, q] : queues_) out.push_back(p);
  return out;
}

bool AdUnitControllerBase::CanShow(const AdData& element) const {
  return !context_.filter || context_.filter->CanShowAd(element.FilterArgs());
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
  const std::string unitName(AdUnitName(unit_));
  Log::InfoFormat("[CP] Received waterfalls for {0}. Entries: {1}", unitName, entries.size());
  // Built aside without the lock, so readers see either the old queues or the complete new set.
  // New queues also start with cursor 0 and an empty not-ready list.
  std::map<std::string, std::shared_ptr<AdQueue>> queues;
  try {
    for (const WaterfallEntry& entry : entries) {
      auto& q = queues[entry.targetPlacement];
      if (!q) {
        q = std::make_shared<AdQueue>();
        q->placementId = entry.targetPlacement;
      }
      q->queue.push_back(std::make_shared<AdData>(entry));
    }
  } catch (const std::invalid_argument& e) {
    // The update ends here; what was read so far stands, as the entries before it were appended.
    Log::ErrorFormat("[CP] {0}", e.what());
  }
  {
    std::lock_guard lock(mutex_);
    queues_ = queues;
  }
  Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", unitName);
  const int advance = context_.configuration ? context_.configuration->adsDownloadedInAdvance : 1;
  // Works on the local map, so mutex_ is free while downloads are requested.
  for (auto& [placement, q] : queues) StartDownloadingAssets(*q, advance);
  std::lock_guard lock(mutex_);
  // Means that a waterfall was processed, not that an ad is ready; an empty list of entries sets
  // it too.
  available_ = true;
}

void AdUnitControllerBase::StartDownloadingAssets(AdQueue& queue, int count) {
  Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", queue.placementId);
  size_t length;
  {
    // Released before the loop, because QueueNextAdForDownload takes the same non-recursive lock.
    std::lock_guard lock(queue.queueLock);
    length = queue.queue.size();
  }
  // With count 3 and two elements this makes two steps; an empty queue makes none.
  const int steps = std::min<int>(count, static_cast<int>(length));
  for (int i = 0; i < steps; ++i) QueueNextAdForDownload(queue);
}

void AdUnitControllerBase::QueueNextAdForDownload(AdQueue& queue) {
  if (!context_.downloads) return;
  using Result = AssetsDownloadManager::QueueResult;
  std::lock_guard lock(queue.queueLock);
  for (const auto& element : queue.queue) {
    if (element->ContentAssetReady() && element->HostAssetReady()) continue;
    if (!CanShow(*element)) continue;
    // Elements already waiting, downloading or failed are passed over, so one slow or failed download
    // does not hold the rest of the queue back.
    bool queued = false;
    // Both media of one element are requested in the same step, so a step can add two downloads.
    if (!element->ContentAssetReady())
      queued |= context_.downloads->QueueAssetDownload(element->remoteContentAssetUrl, true, element, 2) ==
                Result::Queued;
    if (!element->HostAssetReady())
      queued |= context_.downloads->QueueAssetDownload(element->remoteHostAssetUrl, false, element, 2) ==
                Result::Queued;
    if (queued) return;
  }
}

std::shared_ptr<AdData> AdUnitControllerBase::Select(AdQueue& q, bool requireHost, bool requireContent,
                                                     bool commit) {
  std::lock_guard lock(q.queueLock);
  const int n = static_cast<int>(q.queue.size());
  // The require flags reject elements that have no remote URL of that kind. Readiness is separate:
  // an element with a host URL still needs its local copy even when requireHost is false.
  auto usable = [&](int i) {
    const AdData& e = *q.queue[static_cast<size_t>(i)];
    return (!requireHost || !e.remoteHostAssetUrl.empty()) &&
           (!requireContent || !e.remoteContentAssetUrl.empty()) && CanShow(e);
  };
  auto ready = [&](int i) {
    const AdData& e = *q.queue[static_cast<size_t>(i)];
    return usable(i) && e.HostAssetReady() && e.ContentAssetReady();
  };
  // Also the guard for an empty queue: n is 0, nothing is ready, and the modulo below is never
  // reached.
  if (!q.isAnyAdReady) {
    bool any = false;
    for (int i = 0; i < n && !any; ++i) any = ready(i);
    if (!any) return nullptr;
    if (commit) q.isAnyAdReady = true;
  }
  // AdvanceQueue increments without wrapping, so with three elements a cursor of 3 becomes 0 here.
  int index = q.currentAdIndex >= n ? 0 : q.currentAdIndex;
  // Works on a copy, so a call without commit leaves the queue's list as it was.
  std::vector<int32_t> notReady = q.notReadyElements;
  std::shared_ptr<AdData> result;
  // Elements passed over earlier go first once their media has arrived. Say 0 was not ready and 1
  // was served: the list holds 0 and the cursor is 1. When 0 becomes ready it is served next and
  // the cursor stays at 1.
  for (auto it = notReady.begin(); it != notReady.end(); ++it) {
    if (*it < n && ready(*it)) {
      result = q.queue[static_cast<size_t>(*it)];
      notReady.erase(it);
      break;
    }
  }
  for (int tries = 0; !result && tries < n; ++tries) {
    if (std::find(notReady.begin(), notReady.end(), index) == notReady.end()) {
      if (ready(index)) {
        result = q.queue[static_cast<size_t>(index)];
        break;
      }
      // Elements the filter or the require flags reject are not recorded; they are simply checked
      // again when the cursor comes round.
      if (usable(index)) notReady.push_back(index);
    }
    // After n failed tries the index is back where it began, so a fruitless pass does not move the
    // cursor.
    index = (index + 1) % n;
  }
  if (commit) {
    q.currentAdIndex = index;
    q.notReadyElements = std::move(notReady);
  }
  return result;
}

std::shared_ptr<AdData> AdUnitControllerBase::GetNextReadyQueueElement(const std::string& placement,
                                                                       bool requireHostContent,
                                                                       bool requireAssetContent) {
  auto q = Queue(placement);
  return q ? Select(*q, requireHostContent, requireAssetContent, true) : nullptr;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
  if (!IsAvailable()) return false;
  auto q = Queue(placement);
  // Asks for content but not for a host asset, and passes commit as false to keep the rotation
  // untouched.
  return q && Select(*q, false, true, false) != nullptr;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
  if (placement.empty()) {
    Exceptions::Throw(std::invalid_argument("Value cannot be null. (Parameter 'placement')"));
    return;
  }
  auto q = Queue(placement);
  if (!q) return;
  {
    std::lock_guard lock(q->queueLock);
    ++q->currentAdIndex;
  }
  // Called after the block above has released queueLock, which this method takes itself.
  QueueNextAdForDownload(*q);
}

}  // namespace Halvix::CrossPromo
