#include "tools/remote_config_server/RemoteConfigServer.h"

#include <chrono>

namespace gm::tools {

RemoteConfigServer::RemoteConfigServer(std::string valuesJson) : values_(std::move(valuesJson)) {
  server_.set_keep_alive_max_count(1);
  server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    res.set_content(values_, "application/json");
  });
  server_.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    res.status = std::stoi(req.matches[1]);
    res.set_content("<html>server error</html>", "text/html");
  });
  server_.Get("/garbage", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    res.set_content("\x89PNG not json {\"", "application/json");
  });
  server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
    ++requests_;
    std::unique_lock lock(mutex_);
    stopping_.wait(lock, [this] { return stopped_; });
    res.status = 503;
  });
  server_.Get(R"(/slow/(\d+(?:\.\d+)?))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    std::unique_lock lock(mutex_);
    stopping_.wait_for(lock, std::chrono::duration<double>(std::stod(req.matches[1])),
                       [this] { return stopped_; });
    res.set_content(values_, "application/json");
  });
}

RemoteConfigServer::~RemoteConfigServer() {
  Stop();
}

bool RemoteConfigServer::Start(int port) {
  port_ =
      port ? (server_.bind_to_port("127.0.0.1", port) ? port : -1) : server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void RemoteConfigServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

std::string RemoteConfigServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace gm::tools
