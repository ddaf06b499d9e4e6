#pragma once
#include <cstddef>

namespace gm {

// Receives the body of a successful (2xx) answer as it arrives, on the network thread.
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // Takes the next bytes; 0, or an errno that ends the transfer with HttpError::SinkFailed.
  virtual int Write(const char* data, size_t size) = 0;
  // Called once when the transfer ends, whatever the outcome, before the completion callback. A non-zero
  // errno fails a transfer that had otherwise succeeded.
  virtual int Finish() { return 0; }
};

}  // namespace gm
