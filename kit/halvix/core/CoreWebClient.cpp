/*
 * Runs one HTTP transfer at a time and keeps its last answer, with mutex_ guarding every mutable
 * field. DownloadFileAsync claims busy_ and builds the request; the completion then stores the
 * answer, runs the caller's callback and releases busy_. The lock is dropped around calls into the
 * transfer and into callbacks, because the completion takes the same non-recursive mutex.
 */
#include "kit/halvix/core/CoreWebClient.h"

#include <algorithm>
#include <chrono>

#include "platform/net/HttpClient.h"

namespace Halvix::Web {

CoreWebClient::~CoreWebClient() {
  std::shared_ptr<gm::HttpTransfer> transfer;
  {
    std::lock_guard lock(mutex_);
    transfer = transfer_;
  }
  if (!transfer) return;
  transfer->Cancel();
  // The completion refers to this client; on the network thread it cannot be pending here.
  if (!gm::HttpClient::IsNetworkThread()) transfer->Wait();
}

int32_t CoreWebClient::timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

void CoreWebClient::SetTimeout(int32_t milliseconds) {
  std::lock_guard lock(mutex_);
  // Applies to the next transfer; a running one carries the values copied into its request.
  timeout_ = milliseconds >= 1 ? milliseconds : DefaultTimeout;
}

bool CoreWebClient::IsBusy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

bool CoreWebClient::DownloadFileAsync(const std::string& url, std::shared_ptr<gm::HttpBodySink> sink,
                                      Progress progress, Completed completed) {
  gm::HttpRequest request;
  {
    std::lock_guard lock(mutex_);
    if (busy_) return false;
    busy_ = true;
    last_ = gm::HttpResponse{};
    request.connectTimeout = std::chrono::milliseconds(timeout_);
    request.stallTimeout = std::chrono::milliseconds(timeout_);
  }
  request.url = url;
  request.sink = std::move(sink);
  if (progress) {
    // Starting from -1 lets the first report through even when it is 0. 512 of 2048 bytes give 25,
    // and further reports of 25 are swallowed.
    request.onProgress = [progress = std::move(progress), last = -1](uint64_t received,
                                                                     uint64_t total) mutable {
      int percentage = total > 0 ? static_cast<int>(std::min<uint64_t>(100, received * 100 / total)) : 0;
      if (percentage == last) return;
      last = percentage;
      progress(percentage);
    };
  }
  // The lock is not held across Start: the completion may run at once on this thread when the client is
  // shutting down.
  auto transfer = gm::HttpClient::Shared().Start(
      std::move(request), [this, completed = std::move(completed)](gm::HttpResponse& response) {
        {
          std::lock_guard lock(mutex_);
          last_ = response;
          // The callback still gets the full response; only the kept copy loses its body.
          last_.body.clear();
        }
        // Runs unlocked, so the callback may read StatusCode or ResponseHeaders; a new
        // DownloadFileAsync from inside it returns false, as busy_ is still set.
        if (completed) completed(response);
        // Busy until the completion has run, so "not busy" means its outcome is recorded.
        std::lock_guard lock(mutex_);
        busy_ = false;
        transfer_.reset();
      });
  std::lock_guard lock(mutex_);
  // When the completion has already run, storing the handle would keep a finished transfer around.
  if (busy_) transfer_ = std::move(transfer);
  return true;
}

void CoreWebClient::CancelAsync() {
  std::shared_ptr<gm::HttpTransfer> transfer;
  {
    std::lock_guard lock(mutex_);
    transfer = transfer_;
  }
  if (transfer) transfer->Cancel();
}

int CoreWebClient::StatusCode() const {
  std::lock_guard lock(mutex_);
  return last_.status;
}

std::vector<std::pair<std::string, std::string>> CoreWebClient::ResponseHeaders() const {
  std::lock_guard lock(mutex_);
  return last_.headers;
}

std::optional<std::string> CoreWebClient::ResponseHeader(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return last_.Header(name);
}

std::string CoreWebClient::LastError() const {
  std::lock_guard lock(mutex_);
  return last_.errorMessage;
}

}  // namespace Halvix::Web
