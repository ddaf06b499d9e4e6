#pragma once
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/loopback_server/LoopbackServer.h"

namespace gm::tools {

// A loopback stand-in for the Quoll ad server and the trackers its ads name. Every request (any method, any
// path) is logged and answered from the script of its path: the answers in order, the last one repeating.
// A path without a script answers 200 with an empty body for POST /api/event and 404 otherwise. "{base}" in a
// scripted body or header stands for the server's own address, so answers can point back at it (click and
// impression trackers, store redirects).
class QuollServer : public LoopbackServer {
 public:
  struct Answer {
    Answer() = default;
    Answer(int s, std::string b = {}, std::vector<std::pair<std::string, std::string>> h = {})
        : status(s), body(std::move(b)), headers(std::move(h)) {}
    static Answer Stall() {
      Answer a;
      a.stall = true;
      return a;
    }
    static Answer Trickle() {
      Answer a;
      a.trickle = true;
      return a;
    }
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType = "application/json";
    bool stall = false;    // no answer until Stop
    bool trickle = false;  // 200, then one byte of body every 100 ms until Stop
  };
  struct Request {
    std::string method, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(std::string_view name) const;
  };

  QuollServer();
  ~QuollServer() override;

  void Script(std::string path, std::vector<Answer> answers);
  // {"<path>": [{"status": 200, "body": <text or JSON>, "headers": {...}, "stall": false}, ...], ...}; false
  // with error when the text does not have that form.
  bool LoadScript(std::string_view json, std::string& error);
  // Each request is also appended to file as one JSON line (method, path, query, body).
  void LogTo(std::string file);

  std::string Url(std::string_view path = "") const;

  std::vector<Request> Requests() const;
  std::vector<Request> Requests(std::string_view path) const;

 private:
  Answer Next(const std::string& path, const std::string& method);

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Answer>, std::less<>> scripts_;
  std::map<std::string, size_t, std::less<>> served_;
  std::vector<Request> requests_;
  std::string logFile_;
};

}  // namespace gm::tools
