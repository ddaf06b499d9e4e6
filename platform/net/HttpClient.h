#pragma once
#include <functional>
#include <memory>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTransfer.h"

namespace gm {

// HTTP and HTTPS transfers on a network thread of the client's own. One thread drives every transfer of a
// client at once (libcurl's multi interface), so a hundred downloads cost one thread, a cancel or a time-out
// takes effect at once instead of at the next blocking read, and all transport state lives on one thread.
// Completion and progress callbacks run on that thread; code that touches scene objects moves the result to
// the main thread (MainThreadQueue) itself. TLS certificates and host names are always verified.
class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse& response)>;

  HttpClient();
  // Cancels whatever is still running (each completes with Cancelled) and joins the network thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the transfer. done runs exactly once on the network thread (on the calling thread only when the
  // client is shutting down); an exception it throws is logged and swallowed.
  std::shared_ptr<HttpTransfer> Start(HttpRequest request, Completion done);

  // The process-wide client used by the kits.
  static HttpClient& Shared();

  // True on a network thread of any client (callbacks use it to avoid waiting on themselves).
  static bool IsNetworkThread();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace gm
