#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, running on its own thread for the life of the object.
// Handlers that must keep a connection open (stalls) wait on WaitForRelease, which the destructor ends, so a
// test never waits for a sleeping handler.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// Debian ships cpp-httplib as a prebuilt library that ThreadSanitizer cannot see into, so its own thread pool
// reads as racy. Its reports are suppressed; races in our code still show.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((used)) inline const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\nrace:libcpp-httplib.so\n";
}
#endif

namespace gm::test {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() = default;
  ~LoopbackHttpServer() { Stop(); }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& server() { return server_; }

  // Binds (the socket listens at once, so requests made right after are queued) and starts serving. Register
  // handlers before.
  void Start() {
    // One request per connection: a client that pools connections (the shared one does) would otherwise keep
    // a server thread waiting out the keep-alive time when the test stops the server.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so Stop could otherwise hang on a fresh server.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    Release();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  // Blocks a handler until Release (or the server stops), at most max. True when released.
  bool WaitForRelease(std::chrono::milliseconds max = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return released_changed_.wait_for(lock, max, [this] { return released_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

}  // namespace gm::test
