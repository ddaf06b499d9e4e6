/*
 * Maps each HttpError value to a short fixed text.
 */
#include "platform/net/HttpError.h"

namespace gm {

const char* HttpErrorName(HttpError error) {
  // There is no default case, so a compiler can warn when a new enumerator is left out; the return
  // after the switch covers values outside the enumeration.
  switch (error) {
    case HttpError::None:
      return "none";
    case HttpError::InvalidRequest:
      return "invalid request";
    case HttpError::UnsupportedProtocol:
      return "unsupported protocol";
    case HttpError::Cancelled:
      return "cancelled";
    case HttpError::TimedOut:
      return "timed out";
    case HttpError::ConnectFailed:
      return "connect failed";
    case HttpError::TlsFailed:
      return "TLS failed";
    case HttpError::SinkFailed:
      return "sink failed";
    case HttpError::BodyTooLarge:
      return "body too large";
    case HttpError::TransferFailed:
      return "transfer failed";
  }
  return "unknown";
}

}  // namespace gm
