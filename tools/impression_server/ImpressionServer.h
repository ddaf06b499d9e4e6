#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/loopback_server/LoopbackServer.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace gm::tools {

// The impression-data server on 127.0.0.1: takes POSTs on /send-data/v1 and /send-data/ironsource/v1 and
// answers each as its script says, in order; past the script's end every request gets the default answer
// (200 with {"status": "ok"}). Every request is logged, also those answered with an error.
//   script entries: "500"           that status with an error page
//                   "200"           200 with {"status": "ok"}
//                   "200:notjson"   200 with a body that is not JSON
//                   "200:error"     200 with {"status": "error", "message": "rejected by the fake"}
//                   "stall"         no answer until the server stops
// Other paths answer 404 (logged too).
class ImpressionServer : public LoopbackServer {
 public:
  struct Request {
    std::string path;
    std::string contentType;
    std::string body;
    int status = 0;  // what it was answered
  };

  // Reads a comma-separated script; nothing when an entry is not one of the above.
  static std::optional<std::vector<std::string>> ParseScript(const std::string& text);

  explicit ImpressionServer(std::vector<std::string> script = {});
  ~ImpressionServer() override;

  // The base URL the settings take as "servers.impressions".
  std::string Url() const;
  // Replaces what the next requests are answered.
  void SetScript(std::vector<std::string> script);
  std::vector<Request> Requests() const;
  // Called with each request as it is answered (the program writes its log with it); any thread.
  void OnRequest(std::function<void(const Request&)> listener);

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);

  mutable std::mutex mutex_;
  std::vector<std::string> script_;
  size_t next_ = 0;
  std::vector<Request> requests_;
  std::function<void(const Request&)> listener_;
};

}  // namespace gm::tools
