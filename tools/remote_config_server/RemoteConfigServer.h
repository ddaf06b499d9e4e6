#pragma once
#include <atomic>
#include <string>

#include "tools/loopback_server/LoopbackServer.h"

namespace gm::tools {

// Remote values over HTTP on 127.0.0.1, as the remote-configuration backend answers them, and its failures:
//   GET /config          the values (one JSON object of key to string), 200
//   GET /status/N        an error page with status N (500, 503, ...)
//   GET /stall           headers never come (until the server stops)
//   GET /garbage         200 with a body that is not JSON
//   GET /slow/S          the values after S seconds
// Requests() counts every request.
class RemoteConfigServer : public LoopbackServer {
 public:
  explicit RemoteConfigServer(std::string valuesJson);
  ~RemoteConfigServer() override;

  std::string Url(const std::string& path) const;
  int Requests() const { return requests_.load(); }

 private:
  std::string values_;
  std::atomic<int> requests_{0};
};

}  // namespace gm::tools
