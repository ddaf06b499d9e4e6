#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpBodySink.h"
#include "platform/net/HttpMethod.h"

namespace gm {

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  // http or https only; anything else fails with HttpError::InvalidRequest before any connection.
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;             // sent with Post and Put
  bool followRedirects = true;  // redirects may only lead to http or https
  int maxRedirects = 10;
  // Zero disables a limit.
  std::chrono::milliseconds connectTimeout{30000};
  // Fails the transfer when no byte has moved either way for this long, even if the connection stays open.
  std::chrono::milliseconds stallTimeout{60000};
  std::chrono::milliseconds totalTimeout{0};
  // Where the body of a 2xx answer goes; without a sink it is kept in HttpResponse::body. Bodies of other
  // answers (404 pages, redirects) always stay in memory, so a file sink never receives an error page.
  std::shared_ptr<HttpBodySink> sink;
  size_t maxBodyInMemory = size_t{64} << 20;
  // Called on the network thread as the body arrives: bytes received so far, and the announced total (0 when
  // the server gave none). Keep it short: all transfers share the thread.
  std::function<void(uint64_t received, uint64_t total)> onProgress;
};

}  // namespace gm
