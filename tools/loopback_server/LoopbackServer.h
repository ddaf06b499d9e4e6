#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace gm::tools {

// What every loopback server of tools/ shares: an HTTP server on 127.0.0.1 served from its own thread, one
// request per connection (a pooling client would otherwise keep a server thread waiting out the keep-alive
// time at Stop), and a stop signal that handlers holding a connection open wait on, so Stop never waits for a
// sleeping handler. A server registers its handlers on http() in its constructor and calls Stop() in its
// destructor (its handlers use its members).
class LoopbackServer {
 public:
  virtual ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1 (port 0: any free one) and serves on a thread; false when the port cannot be bound.
  bool Start(int port = 0);
  // Wakes the handlers waiting in WaitForStop, then stops serving and joins the thread. Idempotent.
  void Stop();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;

 protected:
  // threads: the handler threads (0: the HTTP library's default); a server whose handlers stall needs
  // several.
  explicit LoopbackServer(int threads = 0);
  httplib::Server& http() { return *server_; }
  // Blocks a handler until Stop (or ReleaseWaiting); with a limit, true when the release came first.
  void WaitForStop();
  bool WaitForStop(std::chrono::duration<double> limit);
  // Wakes the handlers waiting in WaitForStop, and lets later ones through, while the server goes on serving.
  void ReleaseWaiting();
  // Called by Stop before the server stops: ends whatever else handlers wait on.
  virtual void OnStop() {}

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopChanged_;
  bool stopping_ = false;
};

}  // namespace gm::tools
