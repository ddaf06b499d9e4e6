/*
 * Records are written to a SQLite queue and leave it in batches, one upload at a time. Insert
 * stores a row and plans the next attempt; OnPreUpdate starts the upload once that time has come,
 * or checks on the one in flight. The network thread only fills the shared Flight under its mutex,
 * and Finish picks the answer up on a later frame. Rows are deleted after the server has accepted
 * them, or once one is refused on its own, so a failure or a shutdown in between leaves them for
 * another try.
 */
#include "platform/sdk/AnalyticsBackend.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

namespace gm {

namespace {

// Wall-clock seconds, for times that are stored or sent and must mean something in a later run.
// Waits are planned with Now() instead.
int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double Now() {
  return Time::Current().unscaledTime;
}

// 32 hex digits of 4 bits each, 128 random bits. AppInstanceId relies on the length of 32 to
// recognise a usable stored id.
std::string RandomId() {
  std::random_device device;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id(32, '0');
  for (char& c : id) c = "0123456789abcdef"[hex(device)];
  return id;
}

// Text from outside (a server's message) shown in one log line: printable and short.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return out;
}

// Asked only after ok() was false. A 503, a 429 or an unfollowed 302 gives true and the batch is
// kept as it is; a 400 or 404 gives false and the batch is split.
bool Retryable(const HttpResponse& r) {
  return r.error != HttpError::None || r.status < 400 || r.status >= 500 || r.status == 408 ||
         r.status == 429;
}

// AUTOINCREMENT never hands out a seq again, even after its row is deleted. The ids sent to the
// server are built from seq, so a reused number would make two records look like one. IF NOT
// EXISTS lets the schema run on every open.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records(seq INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT NOT NULL,"
    " kind TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
}  // namespace

// One upload: the batch, and its answer once the network thread has it.
struct AnalyticsBackend::Flight {
  // Finish deletes exactly these rows by seq, so records queued during the upload are not touched.
  std::vector<Record> batch;
  std::shared_ptr<HttpTransfer> transfer;
  // Guards done, response and transfer, which the network thread and the engine's thread both
  // reach. The batch is filled before the transfer starts and needs no lock.
  std::mutex mutex;
  bool done = false;
  HttpResponse response;
};

AnalyticsBackend* AnalyticsBackend::Find() {
  Engine* engine = Engine::Current();
  return engine ? &engine->System<AnalyticsBackend>() : nullptr;
}

AnalyticsBackend& AnalyticsBackend::Get() {
  // Needs a current engine; code that may run without one uses Find.
  return Engine::Current()->System<AnalyticsBackend>();
}

AnalyticsBackend::AnalyticsBackend() : config_(FromSettings()) {}

AnalyticsBackend::~AnalyticsBackend() {
  // Harmless after an earlier OnShutdown: the flight is then empty and the database handle null.
  OnShutdown();
}

AnalyticsBackend::Config AnalyticsBackend::FromSettings() {
  Config c;
  c.url = Settings::ServerUrl("analytics").value_or("");
  // At least 1: a size of 0 would load no rows, and SQLite takes a negative LIMIT as no limit at
  // all.
  c.batchSize = std::max(1, static_cast<int>(Settings::Number("analytics.batch_size", c.batchSize)));
  c.flushSeconds = Settings::Number("analytics.flush_s", c.flushSeconds);
  return c;
}

void AnalyticsBackend::Configure(Config config) {
  config_ = std::move(config);
  config_.batchSize = std::max(1, config_.batchSize);
  // A new configuration may log its own address problem once more.
  warnedInsecure_ = warnedNoUrl_ = false;
}

const char* AnalyticsBackend::SourceName(Source source) {
  return source == Source::Analytics ? "analytics" : "crash";
}

// Opens the queue on first use; methods that touch the database call this first. A final failure
// is remembered in openFailed_, so it is logged once and the file is not moved aside again on each
// record.
bool AnalyticsBackend::Open() {
  if (db_) return true;
  if (openFailed_) return false;
  const auto file = AppFolders::Persistent() / kFileName;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto tryOpen = [&]() -> bool {
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 2000);
    char* err = nullptr;
    // sqlite3_open does not yet read the file's content, so a damaged file usually shows up only
    // here, at the first statement.
    bool ok = sqlite3_exec(db_, kSchema, nullptr, nullptr, &err) == SQLITE_OK;
    sqlite3_free(err);
    return ok;
  };
  if (!tryOpen()) {
    // A damaged queue is kept aside for a look; the run starts an empty one.
    Console::Error("Analytics: the queue file '" + file.string() + "' is damaged (" +
                   (db_ ? sqlite3_errmsg(db_) : "cannot open") + "); it is moved aside and a new one starts");
    // The handle is closed before the rename so the file is released, but after the message above,
    // which reads its error text from the handle. A failed rename is ignored; the second tryOpen
    // decides.
    Close();
    std::filesystem::rename(file, file.string() + ".damaged-" + std::to_string(UnixNow()), ec);
    if (!tryOpen()) {
      Console::Error("Analytics: no queue file can be used; records of this run are not kept");
      Close();
      openFailed_ = true;
      return false;
    }
  }
  return true;
}

void AnalyticsBackend::Close() {
  // SQLite can hand out a handle even when opening fails, so it is closed in that case too.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

std::string AnalyticsBackend::AppInstanceId() {
  if (!appInstanceId_.empty()) return appInstanceId_;
  if (Open()) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key='app_instance_id'", -1, &s, nullptr);
    if (s && sqlite3_step(s) == SQLITE_ROW)
      appInstanceId_ = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    // Covers both a missing row and a stored value of the wrong length; the REPLACE below then
    // overwrites the latter under the same key.
    if (appInstanceId_.size() != 32) {
      appInstanceId_ = RandomId();
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('app_instance_id', ?)", -1, &s,
                         nullptr);
      sqlite3_bind_text(s, 1, appInstanceId_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      sqlite3_finalize(s);
    }
  } else {
    // With no queue file the id lasts for this run only.
    appInstanceId_ = RandomId();
  }
  return appInstanceId_;
}

void AnalyticsBackend::SetCollection(Source source, bool on) {
  bool& flag = collecting_[static_cast<int>(source)];
  // Only a real change goes on, so switching on twice queues nothing twice.
  if (flag == on) return;
  flag = on;
  if (!on) return;
  // Records left by an earlier run go out now that they may.
  if (nextAttempt_ < 0) nextAttempt_ = Now() + config_.flushSeconds;
  // What the SDK held while collection was off goes with what it reports from now on.
  for (auto& [key, held] : state_)
    if (key.source == source && !held.queued) held.queued = Insert(source, key.kind, key.name, held.value);
}

bool AnalyticsBackend::Collecting(Source source) const {
  return collecting_[static_cast<int>(source)];
}

bool AnalyticsBackend::Add(Source source, const std::string& kind, const std::string& name, Json value) {
  if (!Collecting(source)) return false;
  return Insert(source, kind, name, value);
}

void AnalyticsBackend::SetState(Source source, const std::string& kind, const std::string& name, Json value) {
  Held& held = state_[{source, kind, name}];
  held.value = value;
  // Each call while collecting adds a row, even for an unchanged value. While collection is off
  // only the last value survives: set to 3, then 4, and just 4 is queued later. A failed insert
  // leaves queued false, so the next switch from off to on tries again.
  held.queued = Collecting(source) && Insert(source, kind, name, value);
}

bool AnalyticsBackend::Insert(Source source, const std::string& kind, const std::string& name,
                              const Json& value) {
  if (!Open()) return false;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db_, "INSERT INTO records(source, kind, name, value, time) VALUES(?, ?, ?, ?, ?)", -1,
                     &s, nullptr);
  // The replace handler puts a substitute character in place of invalid UTF-8, where the default
  // would throw.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // SourceName returns a literal that outlives the statement, so SQLite need not copy it.
  sqlite3_bind_text(s, 1, SourceName(source), -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 2, kind.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 4, text.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 5, UnixNow());
  // If the prepare failed, s is null and the step reports misuse, so this also catches that case.
  const bool ok = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  if (!ok) {
    Console::Error(std::string("Analytics: a record could not be queued: ") + sqlite3_errmsg(db_));
    return false;
  }
  // An existing plan is left alone. With a 1 s flush, records at 10.0 and 10.6 both go at 11.0,
  // and a new record does not shorten the wait after a failed upload.
  if (nextAttempt_ < 0) nextAttempt_ = Now() + config_.flushSeconds;
  return true;
}

std::vector<AnalyticsBackend::Record> AnalyticsBackend::Load(int limit, bool collectingOnly) {
  std::vector<Record> out;
  if (!Open()) return out;
  std::string where;
  if (collectingOnly) {
    if (!Collecting(Source::Analytics)) where = " WHERE source <> 'analytics'";
    // With both sources off the clause becomes WHERE 0, which matches no row.
    if (!Collecting(Source::Crash)) where = where.empty() ? " WHERE source <> 'crash'" : " WHERE 0";
  }
  sqlite3_stmt* s = nullptr;
  const std::string sql =
      "SELECT seq, source, kind, name, value, time FROM records" + where + " ORDER BY seq LIMIT ?";
  sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
  // A negative limit means all rows; Queued passes -1.
  sqlite3_bind_int(s, 1, limit);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(s, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    Record r;
    r.seq = sqlite3_column_int64(s, 0);
    r.source = text(1) == "crash" ? Source::Crash : Source::Analytics;
    r.kind = text(2);
    r.name = text(3);
    r.value = Json::parse(text(4), nullptr, false);
    if (r.value.is_discarded()) r.value = nullptr;  // a row edited by hand still goes, without its value
    r.time = sqlite3_column_int64(s, 5);
    out.push_back(std::move(r));
  }
  sqlite3_finalize(s);
  return out;
}

std::vector<AnalyticsBackend::Record> AnalyticsBackend::Queued() {
  return Load(-1, false);
}

void AnalyticsBackend::Remove(const std::vector<Record>& batch) {
  if (!Open()) return;
  // One transaction for the batch: a crash midway leaves all its rows, and there is one commit
  // instead of one per row.
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db_, "DELETE FROM records WHERE seq = ?", -1, &s, nullptr);
  for (const Record& r : batch) {
    sqlite3_bind_int64(s, 1, r.seq);
    sqlite3_step(s);
    // A stepped statement must be reset before it takes the next seq.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

AnalyticsBackend::Answer AnalyticsBackend::ParseAnswer(std::string_view body) {
  Answer a;
  if (body.size() > kMaxAnswerBytes) return a;
  Json j = Json::parse(body, nullptr, false);
  // Broken JSON parses to a discarded value, which is no object either, so json stays false for
  // it.
  if (!j.is_object()) return a;
  a.json = true;
  if (auto it = j.find("status"); it != j.end() && it->is_string()) a.status = it->get<std::string>();
  if (auto it = j.find("message"); it != j.end() && it->is_string())
    a.message = Printable(it->get<std::string>());
  return a;
}

void AnalyticsBackend::OnPreUpdate() {
  const double now = Now();
  if (inFlight_) {
    Finish(now);
    return;
  }
  if (nextAttempt_ < 0 || now < nextAttempt_) return;
  StartUpload(now);
}

void AnalyticsBackend::StartUpload(double now) {
  // Cleared first, so each early return below waits for a new record or a switch-on instead of
  // trying again every frame.
  nextAttempt_ = -1;
  if (!Collecting(Source::Analytics) && !Collecting(Source::Crash))
    return;  // planned again on the next record
  if (config_.url.empty()) {
    if (!warnedNoUrl_) Console::Info("Analytics: no server is set; records stay queued");
    warnedNoUrl_ = true;
    return;
  }
  // The batch carries the app instance id: only over https, or to a loopback host (the tests' servers).
  if (auto why = Settings::CheckServerUrl(config_.url)) {
    if (!warnedInsecure_)
      Console::Warning("Analytics: the server address is refused (" + *why + "); records stay queued");
    warnedInsecure_ = true;
    return;
  }
  // Only the sources collecting now go out; the others wait for their consent.
  std::vector<Record> batch = Load(batchLimit_ > 0 ? batchLimit_ : config_.batchSize, true);
  if (batch.empty()) return;
  Json items = Json::array();
  // The id plus seq stays the same on every retry, so a batch sent twice carries the same record
  // ids.
  const std::string iid = AppInstanceId();
  for (const Record& r : batch)
    items.push_back({{"id", iid + "-" + std::to_string(r.seq)},
                     {"seq", r.seq},
                     {"source", SourceName(r.source)},
                     {"kind", r.kind},
                     {"name", r.name},
                     {"value", r.value},
                     {"time", r.time}});
  Json body = {{"app_instance_id", iid}, {"sent_at", UnixNow()}, {"records", items}};
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = config_.url;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.connectTimeout = std::chrono::seconds(10);
  request.totalTimeout = std::chrono::seconds(30);
  request.followRedirects = false;  // a redirect could lead the identifiers off the checked host
  request.maxBodyInMemory = kMaxAnswerBytes;
  auto flight = std::make_shared<Flight>();
  flight->batch = std::move(batch);
  inFlight_ = flight;
  ++uploads_;
  // The callback holds neither the backend nor the flight alive; an answer that comes after
  // shutdown finds nothing and is dropped.
  std::weak_ptr<Flight> weak = flight;
  auto transfer = HttpClient::Shared().Start(std::move(request), [weak](HttpResponse& r) {
    if (auto f = weak.lock()) {
      std::lock_guard lock(f->mutex);
      f->response = std::move(r);
      f->done = true;
    }
  });
  // Taken only after Start has returned, since the callback locks the same mutex and may already
  // have run.
  std::lock_guard lock(flight->mutex);
  flight->transfer = std::move(transfer);
  (void)now;
}

void AnalyticsBackend::Finish(double now) {
  // Keeps the flight alive past the reset of inFlight_, because batch refers into it.
  std::shared_ptr<Flight> f = inFlight_;
  HttpResponse r;
  {
    std::lock_guard lock(f->mutex);
    if (!f->done) return;
    r = std::move(f->response);
  }
  inFlight_.reset();
  const auto& batch = f->batch;
  if (r.ok()) {
    Remove(batch);
    sent_.insert(sent_.end(), batch.begin(), batch.end());
    backoff_ = 0;
    // One accepted batch brings back the full size and ends the backoff.
    batchLimit_ = 0;
    Answer a = ParseAnswer(r.body);
    if (a.json && !a.status.empty() && a.status != "ok")
      Console::Warning("Analytics: the server took the batch with status '" + Printable(a.status) +
                       "': " + a.message);
    nextAttempt_ = Load(1, true).empty() ? -1 : now;  // the rest follows at once
    return;
  }
  if (!Retryable(r)) {
    // With 20 records queued and the third one bad, sizes 20, 10 and 5 are refused and 2 is
    // accepted. The 18 left then go as 18, 9, 4, 2 and 1, and the bad record, now alone, is
    // dropped.
    if (batch.size() > 1) {
      batchLimit_ = static_cast<int>(batch.size() / 2);
    } else {
      Console::Warning("Analytics: the server refused the record '" + batch.front().name + "' (HTTP " +
                       std::to_string(r.status) + "); it is dropped");
      Remove({batch.front()});
      batchLimit_ = 0;
    }
    nextAttempt_ = now;
    return;
  }
  // With the default cap the waits run 1, 2, 4, 8, 16, 32, 60 seconds, as 64 is cut to 60.
  backoff_ = backoff_ <= 0 ? 1 : std::min(backoff_ * 2, config_.maxBackoffSeconds);
  Console::Info(
      "Analytics: upload failed (" +
      (r.error != HttpError::None ? Printable(r.errorMessage) : "HTTP " + std::to_string(r.status)) +
      "); next try in " + std::to_string(static_cast<int>(backoff_)) + " s");
  nextAttempt_ = now + backoff_;
}

Json AnalyticsBackend::Report() {
  auto list = [](const std::vector<Record>& records) {
    Json out = Json::array();
    for (const Record& r : records)
      out.push_back(
          {{"source", SourceName(r.source)}, {"kind", r.kind}, {"name", r.name}, {"value", r.value}});
    return out;
  };
  Json state = Json::array();
  for (const auto& [key, held] : state_)
    state.push_back(
        {{"source", SourceName(key.source)}, {"kind", key.kind}, {"name", key.name}, {"value", held.value}});
  return {
      {"server", !config_.url.empty()},
      {"collecting", {{"analytics", Collecting(Source::Analytics)}, {"crash", Collecting(Source::Crash)}}},
      {"sent", list(sent_)},
      {"queued", list(Queued())},
      {"state", state},
      {"uploads", uploads_}};
}

void AnalyticsBackend::OnShutdown() {
  if (inFlight_) {
    std::shared_ptr<HttpTransfer> t;
    {
      std::lock_guard lock(inFlight_->mutex);
      // Copied under the lock but cancelled outside it, so a callback that needs the mutex is not
      // blocked by the cancel.
      t = inFlight_->transfer;
    }
    if (t) t->Cancel();
    // The batch stays queued: the next run sends it (the server may see it twice; records carry ids).
    inFlight_.reset();
  }
  Close();
}

}  // namespace gm
