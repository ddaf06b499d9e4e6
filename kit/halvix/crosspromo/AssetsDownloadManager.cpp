/*
 * Runs a prioritised, limited set of downloads and hands each local path to the elements waiting
 * for it. QueueAssetDownload records a request or joins an existing one, then StartNextDownloads
 * fills the free slots. Each outcome returns through OnSucceeded or OnFailed, which frees its slot
 * and calls StartNextDownloads again, so the queue drains itself. A request stays in the map after
 * it finishes, and that is how later asks for the same URL are answered without a new download.
 */
#include "kit/halvix/crosspromo/AssetsDownloadManager.h"

#include <map>
#include <mutex>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/AssetRequest.h"
#include "kit/halvix/crosspromo/StablePriorityQueue.h"

namespace Halvix::CrossPromo {

// Held by shared_ptr so that service callbacks can refer to it weakly and outlive the manager.
struct AssetsDownloadManager::State : std::enable_shared_from_this<State> {
  ServiceLookup lookup;
  mutable std::mutex requestLock;
  std::map<std::string, std::shared_ptr<AssetRequest>> requests;
  StablePriorityQueue<std::string> queue;
  int activeDownloads = 0;
  int maximumActiveDownloads = 3;

  static void Deliver(AssetRequest& request, const std::shared_ptr<AdData>& element) {
    if (request.isContent)
      element->SetLocalContentAssetUrl(request.localUrl);
    else
      element->SetLocalHostAssetUrl(request.localUrl);
  }

  void StartNextDownloads() {
    for (;;) {
      ServiceLookup find;
      {
        std::lock_guard lock(requestLock);
        // The lookup is copied under the lock but called outside it, so it may take time or call
        // back into the manager.
        find = lookup;
      }
      auto service = find ? find() : nullptr;
      if (!service) return;  // nothing is downloaded without the assets service; requests keep waiting
      std::string url;
      {
        std::lock_guard lock(requestLock);
        // The limit check, the dequeue and the increment share one lock, so two threads cannot
        // take the same slot. With a maximum of 3, two active and five waiting, one download
        // starts and the next pass returns.
        if (activeDownloads >= maximumActiveDownloads || queue.Count() == 0) return;
        url = *queue.Dequeue();
        ++activeDownloads;
        // The entry exists because a URL enters the queue and the map together, and
        // StopAllDownloads removes it from both.
        requests[url]->isBeingDownloaded = true;
      }
      std::weak_ptr<State> weak = shared_from_this();
      // Outside the lock: the service may answer at once (a cached copy, an empty URL).
      service->DownloadTemporaryResource(
          url, 1, {},
          [weak, url](const std::shared_ptr<Assets::AssetFileDownloadRequest>& r) {
            // Locking keeps State alive until the handler returns, even if the manager is
            // destroyed meanwhile.
            if (auto self = weak.lock()) self->OnSucceeded(url, r);
          },
          [weak, url](const std::shared_ptr<Assets::AssetFileDownloadRequest>&) {
            if (auto self = weak.lock()) self->OnFailed(url);
          });
    }
  }

  void OnSucceeded(const std::string& url, const std::shared_ptr<Assets::AssetFileDownloadRequest>& r) {
    // A missing request object counts as a failure, which also gives the slot back.
    if (!r) return OnFailed(url);
    const std::string local = r->DestinationPath();
    Log::InfoFormat("[CP] Received asset {0} {1}", url, local);
    bool found = false;
    {
      // The path is stored and delivered under one lock. An element asking at the same moment is
      // therefore either in the list already or finds localUrl set in QueueAssetDownload.
      std::lock_guard lock(requestLock);
      --activeDownloads;
      auto it = requests.find(url);
      if (it != requests.end()) {
        found = true;
        AssetRequest& request = *it->second;
        request.localUrl = local;
        for (auto& weakElement : request.elements)
          if (auto element = weakElement.lock()) Deliver(request, element);
      }
    }
    if (!found) Log::WarningFormat("[CP] Could not find matching request for url {0}", url);
    StartNextDownloads();
  }

  void OnFailed(const std::string& url) {
    {
      std::lock_guard lock(requestLock);
      --activeDownloads;
      // The flag makes later asks return Failed. Waiting elements are not told; they just stay not
      // ready.
      if (auto it = requests.find(url); it != requests.end()) it->second->failed = true;
    }
    Log::ErrorFormat("[CP] Could not download asset {0}", url);
    StartNextDownloads();
  }
};

AssetsDownloadManager::AssetsDownloadManager(ServiceLookup lookup) : state_(std::make_shared<State>()) {
  // The default resolves the service on each pass rather than here, so the service may be
  // registered later.
  state_->lookup = lookup ? std::move(lookup) : [] { return Core::GetService<Assets::IAssetsService>(); };
}

AssetsDownloadManager::~AssetsDownloadManager() = default;

// Starts nothing itself: waiting requests move at the next ask, finished download or change of the
// maximum.
void AssetsDownloadManager::SetServiceLookup(ServiceLookup lookup) {
  std::lock_guard lock(state_->requestLock);
  state_->lookup = std::move(lookup);
}

AssetsDownloadManager::QueueResult AssetsDownloadManager::QueueAssetDownload(
    const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& element, float priority) {
  QueueResult result;
  {
    std::lock_guard lock(state_->requestLock);
    auto it = state_->requests.find(remoteUrl);
    if (it != state_->requests.end()) {
      AssetRequest& request = *it->second;
      bool known = false;
      for (auto& e : request.elements) known = known || e.lock() == element;
      // Each element is collected once, however often it asks.
      if (!known) request.elements.push_back(element);
      // Checked before known, so an element that asks again after completion gets the path rather
      // than AlreadyAsked.
      if (!request.localUrl.empty()) {
        State::Deliver(request, element);
        result = QueueResult::Delivered;
      } else if (request.failed) {
        result = QueueResult::Failed;
      } else if (known) {
        result = QueueResult::AlreadyAsked;
      } else if (state_->queue.Contains(remoteUrl)) {
        float current = *state_->queue.GetPriority(remoteUrl);
        // Smaller runs first, so each new element moves the URL forward. With asks at priority 2,
        // the second element lowers it from 2 to 1 and the third to 0.5.
        state_->queue.UpdatePriority(remoteUrl, std::min(current / 2, priority / 2));
        result = QueueResult::Queued;
      } else {
        result = QueueResult::Joined;
      }
    } else {
      auto request = std::make_shared<AssetRequest>();
      request->remoteUrl = remoteUrl;
      request->isContent = isContent;
      request->elements.push_back(element);
      state_->requests[remoteUrl] = request;
      state_->queue.Enqueue(remoteUrl, priority);
      result = QueueResult::Queued;
    }
  }
  // Must follow the release of requestLock, which it takes itself. The result describes the state
  // before this call, so a Queued download may already be finished on return.
  state_->StartNextDownloads();
  return result;
}

bool AssetsDownloadManager::IsQueued(const std::string& assetUrl) const {
  std::lock_guard lock(state_->requestLock);
  return state_->queue.Contains(assetUrl);
}

std::optional<float> AssetsDownloadManager::QueuedPriority(const std::string& assetUrl) const {
  std::lock_guard lock(state_->requestLock);
  return state_->queue.GetPriority(assetUrl);
}

void AssetsDownloadManager::StopAllDownloads() {
  std::lock_guard lock(state_->requestLock);
  // Waiting requests are forgotten with the queue, so a later ask starts them afresh.
  for (const std::string& url : state_->queue.Keys()) state_->requests.erase(url);
  // Cleared last, since the queue's keys tell which requests to erase. Running downloads keep
  // their requests and still deliver.
  state_->queue.Clear();
}

int AssetsDownloadManager::MaximumActiveDownloads() const {
  std::lock_guard lock(state_->requestLock);
  return state_->maximumActiveDownloads;
}

// Raising the maximum starts waiting downloads at once. Lowering it cancels nothing: from 3 active
// to a maximum of 1, no new one starts until none is active.
void AssetsDownloadManager::SetMaximumActiveDownloads(int maximum) {
  {
    std::lock_guard lock(state_->requestLock);
    state_->maximumActiveDownloads = maximum;
  }
  state_->StartNextDownloads();
}

int AssetsDownloadManager::ActiveDownloads() const {
  std::lock_guard lock(state_->requestLock);
  return state_->activeDownloads;
}

size_t AssetsDownloadManager::ElementCount(const std::string& assetUrl) const {
  std::lock_guard lock(state_->requestLock);
  auto it = state_->requests.find(assetUrl);
  if (it == state_->requests.end()) return 0;
  size_t n = 0;
  // Elements whose queue has dropped them are still listed but expired, so they are not counted.
  for (auto& e : it->second->elements) n += !e.expired();
  return n;
}

size_t AssetsDownloadManager::RequestCount() const {
  std::lock_guard lock(state_->requestLock);
  return state_->requests.size();
}

}  // namespace Halvix::CrossPromo
