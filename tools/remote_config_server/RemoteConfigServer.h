#pragma once
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace gm::tools {

// Remote values over HTTP on 127.0.0.1, as the remote-configuration backend answers them, and its failures:
//   GET /config          the values (one JSON object of key to string), 200
//   GET /status/N        an error page with status N (500, 503, ...)
//   GET /stall           headers never come (until the server stops)
//   GET /garbage         200 with a body that is not JSON
//   GET /slow/S          the values after S seconds
// Requests() counts every request.
class RemoteConfigServer {
 public:
  explicit RemoteConfigServer(std::string valuesJson);
  ~RemoteConfigServer();
  RemoteConfigServer(const RemoteConfigServer&) = delete;
  RemoteConfigServer& operator=(const RemoteConfigServer&) = delete;

  // Listens on port (0: any free one); false when it cannot.
  bool Start(int port = 0);
  void Stop();
  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  int Requests() const { return requests_.load(); }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::string values_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
};

}  // namespace gm::tools
