/*
 * Serves one fixed JSON text, along with paths that fail or delay in set ways for testing a
 * client. The constructor registers the handlers, which may run in parallel: requests_ is atomic,
 * and values_ does not change after construction, so no lock is needed.
 */
#include "tools/remote_config_server/RemoteConfigServer.h"

#include <httplib.h>

namespace gm::tools {

RemoteConfigServer::RemoteConfigServer(std::string valuesJson) : values_(std::move(valuesJson)) {
  http().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    res.set_content(values_, "application/json");
  });
  http().Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    res.status = std::stoi(req.matches[1]);
    res.set_content("<html>server error</html>", "text/html");
  });
  http().Get("/garbage", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    res.set_content("\x89PNG not json {\"", "application/json");
  });
  http().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    // The 503 is set only once Stop has released the wait.
    WaitForStop();
    res.status = 503;
  });
  http().Get(R"(/slow/(\d+(?:\.\d+)?))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    // "/slow/1.5" waits 1.5 seconds; Stop cuts the wait short and the values are then sent at
    // once.
    WaitForStop(std::chrono::duration<double>(std::stod(req.matches[1])));
    res.set_content(values_, "application/json");
  });
}

RemoteConfigServer::~RemoteConfigServer() {
  Stop();
}

std::string RemoteConfigServer::Url(const std::string& path) const {
  return BaseUrl() + path;
}

}  // namespace gm::tools
