#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "tools/loopback_server/LoopbackServer.h"

namespace gm::tools {

// Batches of analytics and crash-report records over HTTP on 127.0.0.1, as the analytics backend takes them:
//   POST /collect   a JSON object {"app_instance_id", "sent_at", "records": [{"id", "seq", "source", "kind",
//                   "name", "value", "time"}]}; answers {"status": "ok"} (200) and keeps the records, or the
//                   next status of the answer script (Answer) without keeping them
// Records() lists what was kept, in arrival order; Duplicates() counts records whose id came before.
class AnalyticsServer : public LoopbackServer {
 public:
  AnalyticsServer();
  ~AnalyticsServer() override;

  std::string Url() const;
  // The statuses of the next answers, in order (then 200 again). A status of 400 or more keeps nothing.
  void Answer(std::vector<int> statuses);
  // Records whose name is given are refused with 400 (the whole batch).
  void Refuse(std::string name);

  std::vector<Json> Records() const;
  std::vector<Json> Batches() const;
  int Requests() const { return requests_.load(); }
  int Duplicates() const;

 private:
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::set<std::string> refused_, ids_;
  std::vector<Json> records_, batches_;
  int duplicates_ = 0;
};

}  // namespace gm::tools
