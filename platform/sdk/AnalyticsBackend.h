#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/json/Json.h"

struct sqlite3;

namespace gm {

class HttpTransfer;

// The analytics and crash-report backend of the device, standing in for the published one: records (events,
// user properties, custom keys, user ids, messages, exceptions) wait in a queue kept in one SQLite file in
// the persistent folder and go out in batches, as JSON over HTTP, to the settings' "servers.analytics".
// Without a URL they stay queued (for a later run). While a source's collection is off nothing of it is
// queued or sent. State-like records (user properties, custom keys, the user id) are held in memory while
// collection is off and queued once it is on, as the device's SDK attaches them to what it reports later.
//
// Uploads run on the network thread; their answers are taken up on the main thread at the next frame. An
// answer 2xx removes the batch; 5xx, 408, 429 and transport errors keep it and retry after a doubling wait
// (capped); another 4xx refuses the batch: it is halved until the refused record is alone, which is then
// dropped with a log line, so one bad record never blocks the rest. A batch carries the app instance id, a
// device identifier, so it only goes to an https URL (or a loopback host, the tests' servers).
class AnalyticsBackend : public EngineSystem {
 public:
  enum class Source { Analytics, Crash };
  struct Record {
    int64_t seq = 0;
    Source source = Source::Analytics;
    std::string kind;  // "event", "user_property", "custom_key", "user_id", "log", "exception"
    std::string name;
    Json value;        // an event's parameters (object), or the value
    int64_t time = 0;  // Unix seconds
  };
  struct Config {
    std::string url;  // empty: nothing is sent
    int batchSize = 20;
    double flushSeconds = 1.0;      // a new record waits this long for company before a batch goes
    double maxBackoffSeconds = 60;  // the cap of the doubling wait after a failed upload
  };
  static constexpr const char* kFileName = "analytics_queue.db";
  static constexpr size_t kMaxAnswerBytes = 64 * 1024;

  // The current engine's backend; null without an engine.
  static AnalyticsBackend* Find();
  static AnalyticsBackend& Get();
  AnalyticsBackend();
  ~AnalyticsBackend() override;

  // From the settings file ("servers.analytics", "analytics.batch_size", "analytics.flush_s").
  static Config FromSettings();
  void Configure(Config config);
  const Config& config() const { return config_; }

  void SetCollection(Source source, bool on);
  bool Collecting(Source source) const;
  // Queues a record; false (and nothing kept) while the source's collection is off.
  bool Add(Source source, const std::string& kind, const std::string& name, Json value);
  // Holds the current value of a state record and queues it while collection is on.
  void SetState(Source source, const std::string& kind, const std::string& name, Json value);
  // The install's app instance id (random, kept in the queue's file).
  std::string AppInstanceId();

  std::vector<Record> Queued();
  const std::vector<Record>& Sent() const { return sent_; }
  int Uploads() const { return uploads_; }
  bool Uploading() const { return inFlight_ != nullptr; }
  // Names and values of what was sent this run and what waits, and the held state.
  Json Report();

  // The answer to an upload as the server gives it: {"status": "ok"} or {"status": ..., "message": ...}.
  struct Answer {
    bool json = false;
    std::string status;
    std::string message;
  };
  static Answer ParseAnswer(std::string_view body);
  static const char* SourceName(Source source);

  void OnPreUpdate() override;
  void OnShutdown() override;

 private:
  struct Flight;
  struct StateKey {
    Source source;
    std::string kind, name;
    auto operator<=>(const StateKey&) const = default;
  };

  bool Open();
  void Close();
  bool Insert(Source source, const std::string& kind, const std::string& name, const Json& value);
  std::vector<Record> Load(int limit, bool collectingOnly);
  void Remove(const std::vector<Record>& batch);
  void StartUpload(double now);
  void Finish(double now);

  Config config_;
  sqlite3* db_ = nullptr;
  bool openFailed_ = false;
  bool collecting_[2] = {false, false};
  struct Held {
    Json value;
    bool queued = false;  // since it was last set
  };
  std::map<StateKey, Held> state_;
  std::vector<Record> sent_;
  std::string appInstanceId_;
  int uploads_ = 0;
  int batchLimit_ = 0;       // 0: the configured size; halved while the server refuses a batch
  double nextAttempt_ = -1;  // unscaled engine time of the next try; < 0: none planned
  double backoff_ = 0;
  bool warnedInsecure_ = false, warnedNoUrl_ = false;
  std::shared_ptr<Flight> inFlight_;
};

}  // namespace gm
