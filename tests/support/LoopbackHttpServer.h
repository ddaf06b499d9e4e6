#pragma once
// The tests' HTTP server on 127.0.0.1 and a free port: the loopback fakes' base (tools/loopback_server) with
// its handlers registered by the test on server(). Handlers that must keep a connection open (stalls) wait
// on WaitForRelease, which Release and the destructor end, so a test never waits for a sleeping handler.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tools/loopback_server/LoopbackServer.h"

// Debian ships cpp-httplib as a prebuilt library that ThreadSanitizer cannot see into, so its own thread pool
// reads as racy. Its reports are suppressed; races in our code still show.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((used)) inline const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\nrace:libcpp-httplib.so\n";
}
#endif

namespace gm::test {

class LoopbackHttpServer : public gm::tools::LoopbackServer {
 public:
  LoopbackHttpServer() = default;

  httplib::Server& server() { return http(); }

  // Binds (the socket listens at once, so requests made right after are queued) and starts serving. Register
  // handlers before.
  void Start() {
    if (!LoopbackServer::Start()) ADD_FAILURE() << "the loopback server could not bind 127.0.0.1";
  }

  std::string Url(std::string_view path) const { return BaseUrl() + std::string(path); }

  // Blocks a handler until Release (or the server stops), at most max. True when released.
  bool WaitForRelease(std::chrono::milliseconds max = std::chrono::seconds(30)) { return WaitForStop(max); }
  void Release() { ReleaseWaiting(); }
};

}  // namespace gm::test
