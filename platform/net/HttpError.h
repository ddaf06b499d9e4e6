#pragma once

namespace gm {

// Why a transfer did not produce an answer. An HTTP error status (404, 503) is not a transfer error: the
// answer arrived and HttpResponse::status tells it.
enum class HttpError {
  None,
  InvalidRequest,       // bad URL, a scheme other than http/https, or a header with line breaks
  UnsupportedProtocol,  // a redirect to a scheme other than http/https
  Cancelled,            // HttpTransfer::Cancel, or the client shut down
  TimedOut,             // connect, stall or whole-transfer time-out
  ConnectFailed,        // name not resolved, connection refused
  TlsFailed,            // the certificate or the handshake did not verify
  SinkFailed,           // the body sink refused bytes; HttpResponse::sinkError has the errno
  BodyTooLarge,         // an in-memory body passed HttpRequest::maxBodyInMemory
  TransferFailed,       // anything else the transport reported
};

const char* HttpErrorName(HttpError error);

}  // namespace gm
