/*
 * Takes JSON batches by POST and keeps their records in memory for a caller to read back. A batch
 * passes three gates in order, its shape, the refused names and the scripted status, and is stored
 * only after all three. Server threads and callers share the lists under one mutex, so the
 * accessors return copies.
 */
#include "tools/analytics_server/AnalyticsServer.h"

#include <httplib.h>

namespace gm::tools {

AnalyticsServer::AnalyticsServer() {
  http().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
    // Counted before any check, so rejected batches are included.
    ++requests_;
    Json body = Json::parse(req.body, nullptr, false);
    std::lock_guard lock(mutex_);
    if (!body.is_object() || !body.contains("records") || !body["records"].is_array()) {
      res.status = 400;
      res.set_content(R"({"status": "error", "message": "not a batch"})", "application/json");
      return;
    }
    // Runs before the answer script, so a refused batch uses up no scripted status.
    for (const auto& r : body["records"])
      if (r.is_object() && r.contains("name") && r["name"].is_string() &&
          refused_.count(r["name"].get<std::string>())) {
        res.status = 400;
        res.set_content(R"({"status": "error", "message": "refused record"})", "application/json");
        return;
      }
    if (!answers_.empty()) {
      res.status = answers_.front();
      answers_.pop_front();
      if (res.status >= 400) {
        res.set_content("<html>error</html>", "text/html");
        return;
      }
    }
    batches_.push_back(body);
    for (const auto& r : body["records"]) {
      const std::string id =
          r.is_object() && r.contains("id") && r["id"].is_string() ? r["id"].get<std::string>() : "";
      // A repeated id is counted but its record is still kept: a, b, a gives three records and one
      // duplicate.
      if (!ids_.insert(id).second) ++duplicates_;
      records_.push_back(r);
    }
    res.set_content(R"({"status": "ok"})", "application/json");
  });
}

AnalyticsServer::~AnalyticsServer() {
  Stop();
}

std::string AnalyticsServer::Url() const {
  return BaseUrl() + "/collect";
}

void AnalyticsServer::Answer(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
  answers_.assign(statuses.begin(), statuses.end());
}

void AnalyticsServer::Refuse(std::string name) {
  std::lock_guard lock(mutex_);
  refused_.insert(std::move(name));
}

std::vector<Json> AnalyticsServer::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<Json> AnalyticsServer::Batches() const {
  std::lock_guard lock(mutex_);
  return batches_;
}

int AnalyticsServer::Duplicates() const {
  std::lock_guard lock(mutex_);
  return duplicates_;
}

}  // namespace gm::tools
