/*
 * Answers POSTs on two fixed paths from a script and records what came in. The constructor routes
 * both paths to Handle, which takes the next script entry, builds the answer, logs the request
 * with its status and then calls the listener. Handlers run on the HTTP library's threads, so
 * mutex_ guards the script, its position, the log and the listener. Handle expects entries of the
 * form ParseScript accepts, as it hands plain status codes to std::stoi.
 */
#include "tools/impression_server/ImpressionServer.h"

#include <httplib.h>

#include <sstream>

namespace gm::tools {

namespace {
// Size and digits are checked first, so std::stoi cannot throw here. "099" becomes 99 and is
// refused, as is "600".
bool ValidEntry(const std::string& e) {
  if (e == "stall" || e == "200:notjson" || e == "200:error") return true;
  if (e.size() != 3) return false;
  for (char c : e)
    if (c < '0' || c > '9') return false;
  int status = std::stoi(e);
  return status >= 100 && status <= 599;
}
}  // namespace

std::optional<std::vector<std::string>> ImpressionServer::ParseScript(const std::string& text) {
  std::vector<std::string> script;
  std::stringstream in(text);
  std::string entry;
  // An empty text yields no entries and so a valid empty script, while "500,,200" holds an empty
  // entry and is refused.
  while (std::getline(in, entry, ',')) {
    if (!ValidEntry(entry)) return std::nullopt;
    script.push_back(entry);
  }
  return script;
}

ImpressionServer::ImpressionServer(std::vector<std::string> script) : script_(std::move(script)) {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  http().Post("/send-data/v1", handle);
  http().Post("/send-data/ironsource/v1", handle);
  auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
    res.status = 404;
    std::lock_guard lock(mutex_);
    requests_.push_back({req.path, req.get_header_value("Content-Type"), req.body, 404});
  };
  // The catch-all patterns match the two paths above as well, so they must be registered after
  // them: the library takes the first match.
  http().Post(".*", unknown);
  http().Get(".*", unknown);
}

ImpressionServer::~ImpressionServer() {
  // Must run here, while the members the handlers use still exist.
  Stop();
}

void ImpressionServer::Handle(const httplib::Request& req, httplib::Response& res) {
  std::string entry = "200";
  std::function<void(const Request&)> listener;
  {
    // Held only to take the entry, so a stalled request does not block the others.
    std::lock_guard lock(mutex_);
    if (next_ < script_.size()) entry = script_[next_++];
    listener = listener_;
  }
  if (entry == "stall") {
    WaitForStop();
    res.status = 503;
  } else if (entry == "200:notjson") {
    res.status = 200;
    res.set_content("<html>accepted</html>", "text/html");
  } else if (entry == "200:error") {
    res.status = 200;
    res.set_content(R"({"status": "error", "message": "rejected by the fake"})", "application/json");
  } else if (entry == "200") {
    res.status = 200;
    res.set_content(R"({"status": "ok"})", "application/json");
  } else {
    res.status = std::stoi(entry);
    res.set_content("<html>error " + entry + "</html>", "text/html");
  }
  Request logged{req.path, req.get_header_value("Content-Type"), req.body, res.status};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(logged);
  }
  // Called without the lock, so the listener may itself call Requests or SetScript.
  if (listener) listener(logged);
}

std::string ImpressionServer::Url() const {
  return BaseUrl();
}

void ImpressionServer::SetScript(std::vector<std::string> script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
  next_ = 0;
}

std::vector<ImpressionServer::Request> ImpressionServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ImpressionServer::OnRequest(std::function<void(const Request&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

}  // namespace gm::tools
