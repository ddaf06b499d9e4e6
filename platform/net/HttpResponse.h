#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/HttpError.h"

namespace gm {

struct HttpResponse {
  HttpError error = HttpError::None;
  std::string errorMessage;  // empty when error is None
  int sinkError = 0;         // the sink's errno when error is SinkFailed
  // Of the last answer seen (after redirects); 0 when none arrived.
  int status = 0;
  std::string reason;  // the status line's text, e.g. "Not Found"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // empty when the body went to a sink
  std::string effectiveUrl;
  uint64_t bytesReceived = 0;
  int redirects = 0;

  // The transfer finished and the answer is 2xx.
  bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
  // The first header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

}  // namespace gm
