#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpBodySink.h"
#include "platform/net/HttpResponse.h"

namespace gm {
class HttpTransfer;
}

namespace Halvix::Web {

// The transfer client of the file downloader: one transfer at a time over the platform's HTTP client. The
// time-out bounds the connect and every quiet stretch of the transfer (no byte for that long ends it). It
// keeps the last answer, so the status and headers of a finished transfer stay readable. Safe from any
// thread.
class CoreWebClient {
 public:
  static constexpr int32_t DefaultTimeout = 60000;

  // Progress as a whole percentage (0 while the size is unknown); completion with the platform's answer.
  // Both run on the network thread.
  using Progress = std::function<void(int percentage)>;
  using Completed = std::function<void(const gm::HttpResponse& response)>;

  CoreWebClient() = default;
  // Cancels a running transfer and waits for its end.
  ~CoreWebClient();
  CoreWebClient(const CoreWebClient&) = delete;
  CoreWebClient& operator=(const CoreWebClient&) = delete;

  int32_t timeout() const;
  void SetTimeout(int32_t milliseconds);  // below 1: the default

  // From the start of a transfer until its completion callback has returned.
  bool IsBusy() const;
  // Streams the body of a 2xx answer into sink; redirects are followed (http and https only). False, with
  // nothing started, while a transfer is running.
  bool DownloadFileAsync(const std::string& url, std::shared_ptr<gm::HttpBodySink> sink, Progress progress,
                         Completed completed);
  // Ends the running transfer; its completion reports Cancelled.
  void CancelAsync();

  // Of the last answer: its HTTP status (0 when none arrived), headers and the transfer's error text.
  int StatusCode() const;
  std::vector<std::pair<std::string, std::string>> ResponseHeaders() const;
  std::optional<std::string> ResponseHeader(std::string_view name) const;
  std::string LastError() const;

 private:
  mutable std::mutex mutex_;
  int32_t timeout_ = DefaultTimeout;
  std::shared_ptr<gm::HttpTransfer> transfer_;
  bool busy_ = false;
  gm::HttpResponse last_;
};

}  // namespace Halvix::Web
