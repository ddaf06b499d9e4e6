#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"

namespace gm {

namespace fs = std::filesystem;

namespace {

// Type codes as stored in the type column; never renumber.
constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kString = 2;

// "value" has no declared type, so SQLite keeps exactly the storage class each write binds.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

struct InstanceState {
  std::mutex mutex;
  std::unique_ptr<PreferenceStore> store;
};

InstanceState& Shared() {
  static InstanceState state;
  return state;
}

const bool registered = StaticRegistry::Register([] { PreferenceStore::Close(); });

// sqlite3_bind_text binds NULL for a null pointer, which an empty string_view may carry.
const char* Chars(std::string_view s) {
  return s.data() != nullptr ? s.data() : "";
}

// Far above any real preference, and below the int length SQLite's bind calls take.
constexpr size_t kMaxText = 100u * 1000u * 1000u;

// Resets a statement when the call using it returns, whichever way it leaves.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// Errors that mean the file itself is bad, as opposed to a busy, full or read-only disk: only the first
// kind justifies moving the file aside.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs a statement without parameters and returns the first column of its first row, if any.
int QueryText(sqlite3* db, const char* sql, std::optional<std::string>& first) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    first = text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A non-empty file that does not start with SQLite's header is judged here, before SQLite sees it: SQLite
// would treat a -wal beside it as its log and delete that on close.
bool HasForeignHeader(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  auto size = fs::file_size(p, ec);
  if (ec || size == 0) return false;
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
  char head[sizeof kMagic] = {};
  std::ifstream in(p, std::ios::binary);
  if (!in.read(head, sizeof head)) return true;
  return std::memcmp(head, kMagic, sizeof kMagic) != 0;
}

bool Writable(const fs::path& p) {
  return faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether SQLite can write the log and shared-memory index of file: both exist and are writable, or the
// folder takes new files.
bool CanWriteLog(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (Writable(folder)) return true;
  const fs::path wal = file.string() + "-wal", shm = file.string() + "-shm";
  return Exists(wal) && Exists(shm) && Writable(wal) && Writable(shm);
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Moves file (and its -wal/-shm) to "<file>.corrupt-<date>-<time>[-n]". Nothing is deleted: the old bytes
// stay for whoever wants to look at them. Returns the new name of the main file.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& why) {
  const std::string stem = file.string() + ".corrupt-" + Stamp();
  std::string target = stem;
  for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n) {
    target = stem + "-" + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    why = "cannot rename " + file.string() + ": " + ec.message();
    return std::nullopt;
  }
  // SQLite deletes a log it finds beside a new, empty file, so a log that stays behind would be lost:
  // failing to move it is as bad as failing to move the file.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = file.string() + suffix;
    if (!Exists(side)) continue;
    fs::rename(side, target + suffix, ec);
    if (ec) {
      why = "moved " + file.string() + " to " + target + " but cannot rename " + side.string() + ": " +
            ec.message();
      return std::nullopt;
    }
  }
  return fs::path(target);
}

}  // namespace

struct PreferenceStore::Row {
  int type = -1;
  int storage = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;

  // Reads the type column at col and the value column right after it.
  void Read(sqlite3_stmt* stmt, int col) {
    type = sqlite3_column_type(stmt, col) == SQLITE_INTEGER ? sqlite3_column_int(stmt, col) : -1;
    storage = sqlite3_column_type(stmt, col + 1);
    if (storage == SQLITE_INTEGER) integer = sqlite3_column_int64(stmt, col + 1);
    if (storage == SQLITE_FLOAT) real = sqlite3_column_double(stmt, col + 1);
    if (storage == SQLITE_TEXT) {
      const unsigned char* chars = sqlite3_column_text(stmt, col + 1);
      if (chars == nullptr) {
        storage = SQLITE_NULL;  // out of memory: read as missing
      } else {
        text.assign(reinterpret_cast<const char*>(chars), sqlite3_column_bytes(stmt, col + 1));
      }
    }
  }

  // The stored value as its own type, or nothing when the row is malformed (edited by hand, or written by
  // something else): such rows read as missing.
  std::optional<std::variant<int, float, std::string>> Decode() const {
    if (type == kInt && storage == SQLITE_INTEGER && integer >= INT_MIN && integer <= INT_MAX) {
      return static_cast<int>(integer);
    }
    if (type == kFloat && storage == SQLITE_FLOAT && (std::isinf(real) || std::fabs(real) <= FLT_MAX)) {
      return static_cast<float>(real);
    }
    if (type == kString && storage == SQLITE_TEXT) return text;
    return std::nullopt;
  }
};

PreferenceStore& PreferenceStore::Instance() {
  (void)registered;
  auto& shared = Shared();
  std::lock_guard lock(shared.mutex);
  if (!shared.store) shared.store = std::make_unique<PreferenceStore>(AppFolders::Persistent() / kFileName);
  return *shared.store;
}

void PreferenceStore::Close() {
  std::unique_ptr<PreferenceStore> closing;
  {
    std::lock_guard lock(Shared().mutex);
    closing = std::move(Shared().store);
  }
}

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) {
  Open();
}

PreferenceStore::~PreferenceStore() {
  Shut();
}

void PreferenceStore::Open() {
  if (file_ == ":memory:") {
    OpenMemory();
    return;
  }
  const std::string name = file_.string();
  const fs::path folder = file_.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      Console::Error("preferences: cannot create the folder " + folder.string() + " for " + name + " (" +
                     ec.message() + "); preferences are kept in memory for this run");
      OpenMemory();
      notSaved_ = "cannot create the folder " + folder.string() + ": " + ec.message();
      return;
    }
  }

  std::string why;
  OpenResult result = TryOpen(file_, why);
  if (result == OpenResult::Ok) return;
  if (result == OpenResult::Failed) {
    // A file this process may read but not write (or in a folder it cannot write) still holds the
    // player's progress: the run starts from a copy of it.
    std::string copyWhy;
    if (Exists(file_) && OpenReadOnlyCopy(file_, copyWhy)) {
      Console::Error("preferences: cannot write " + name + " (" + why +
                     "); its entries are read, and this run's progress will not be kept");
      notSaved_ = "cannot write " + name + ": " + why;
      return;
    }
    Console::Error("preferences: cannot open " + name + " (" + why +
                   "); the file is left as it is and preferences are kept in memory for this run");
    OpenMemory();
    notSaved_ = "cannot open " + name + ": " + why;
    return;
  }

  std::string moveWhy;
  std::optional<fs::path> aside = MoveAside(file_, moveWhy);
  if (!aside) {
    Console::Error("preferences: " + name + " is unusable (" + why + ") and could not be moved aside (" +
                   moveWhy + "); preferences are kept in memory for this run");
    OpenMemory();
    notSaved_ = name + " is unusable (" + why + ") and cannot be moved aside";
    return;
  }
  Console::Error("preferences: " + name + " is unusable (" + why + "); moved it to " + aside->string() +
                 " and started a fresh store");
  if (TryOpen(file_, why) != OpenResult::Ok) {
    Console::Error("preferences: cannot create a fresh store at " + name + " (" + why +
                   "); preferences are kept in memory for this run");
    OpenMemory();
    notSaved_ = "cannot create a fresh store at " + name + ": " + why;
  }
}

namespace {
// A file: URI for path, with every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path, const char* query) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + query;
}
}  // namespace

// Copies the committed entries of path into a fresh memory store, which then serves the run.
bool PreferenceStore::OpenReadOnlyCopy(const fs::path& path, std::string& why) {
  std::error_code ec;
  const auto logSize = fs::file_size(path.string() + "-wal", ec);
  const bool hasLog = !ec && logSize > 0;
  // Plain read-only first (it reads a log left beside the file); a file in a folder where SQLite cannot
  // create its shared-memory index opens only as immutable, which is safe when there is no log to read.
  const fs::path wal = path.string() + "-wal", shm = path.string() + "-shm";
  const bool hadWal = Exists(wal), hadShm = Exists(shm);
  // What reading created beside the file (the shared-memory index, an empty log) is not left there.
  auto tidy = [&] {
    std::error_code e;
    if (!hadWal && fs::is_regular_file(wal, e) && fs::file_size(wal, e) == 0) fs::remove(wal, e);
    if (!hadShm) fs::remove(shm, e);
  };
  std::vector<std::string> names = {FileUri(path, "?mode=ro")};
  if (!hasLog) names.push_back(FileUri(path, "?mode=ro&immutable=1"));
  for (const std::string& uri : names) {
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3* copy = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
      rc = backup != nullptr ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
      if (backup != nullptr) sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) why = source != nullptr ? sqlite3_errmsg(source) : sqlite3_errstr(rc);
    sqlite3_close(source);
    tidy();
    if (rc == SQLITE_OK && Prepare(copy, why)) {
      inMemory_ = true;
      return true;
    }
    sqlite3_close(copy);
  }
  return false;
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(const fs::path& path, std::string& why) {
  const bool existed = Exists(path);
  if (existed && HasForeignHeader(path)) {
    why = "not a database file";
    return OpenResult::Damaged;
  }
  const fs::path wal = path.string() + "-wal";
  const fs::path shm = path.string() + "-shm";
  const bool hadWal = Exists(wal);
  const bool hadShm = Exists(shm);
  sqlite3* db = nullptr;
  // FULLMUTEX: the connection is serialised by SQLite as well as by mutex_. No URI parsing of the name.
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  auto fail = [&](OpenResult result, const std::string& reason) {
    why = reason;
    sqlite3_close(db);
    // What the probe itself created (an empty log, the shared-memory index) is not part of the old file.
    std::error_code ec;
    if (!hadWal && fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) == 0) fs::remove(wal, ec);
    if (!hadShm) fs::remove(shm, ec);
    return result;
  };
  if (rc != SQLITE_OK) {
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // An existing path SQLite cannot open at all (unreadable, a folder) blocks the store for good.
    return fail(existed && (rc & 0xff) == SQLITE_CANTOPEN ? OpenResult::Damaged : OpenResult::Failed, reason);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // The file may have been edited by anyone: refuse schema tricks from it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Until the file is known to be good, closing must not fold its log into it or delete the log.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto sqlError = [&](int code) {
    return fail(IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed, sqlite3_errmsg(db));
  };

  std::optional<std::string> check;
  rc = QueryText(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) return sqlError(rc);
  if (check != "ok")
    return fail(OpenResult::Damaged, "integrity check failed: " + check.value_or("no result"));

  // Only the prefs table (and the index of its key) may be in the file; anything else means it belongs to
  // something else, or an older shape this code does not know.
  {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_master", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqlError(rc);
    std::string foreign;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto col = [&](int i) {
        const unsigned char* t = sqlite3_column_text(stmt, i);
        return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      std::string type = col(0), objName = col(1), table = col(2);
      bool ours = (type == "table" && objName == "prefs") ||
                  (type == "index" && table == "prefs" && objName.starts_with("sqlite_autoindex_prefs_"));
      if (!ours && foreign.empty()) foreign = type + " '" + objName + "'";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlError(rc);
    if (!foreign.empty()) return fail(OpenResult::Damaged, "not a preference store: it holds " + foreign);
  }
  {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs')", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return sqlError(rc);
    std::string shape;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      shape += t != nullptr ? reinterpret_cast<const char*>(t) : "";
      shape += sqlite3_column_int(stmt, 1) != 0 ? "* " : " ";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlError(rc);
    if (!shape.empty() && shape != "key* type value ") {
      return fail(OpenResult::Damaged, "the prefs table has an unknown shape (" + shape + ")");
    }
  }

  if (sqlite3_db_readonly(db, "main") == 1) return fail(OpenResult::Failed, "the file is read-only");
  // The log and its index beside the file must be writable too: SQLite creates them in the folder.
  if (!CanWriteLog(path)) return fail(OpenResult::Failed, "its folder cannot be written");
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // WAL with synchronous=NORMAL: a commit is in the log file (the OS has the bytes) before the write
  // returns, so a killed or crashed process keeps every finished write and the file stays consistent.
  // Only a power cut can lose the last few commits, which is an acceptable trade against an fsync per write.
  std::optional<std::string> mode;
  rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
  if (rc != SQLITE_OK) return sqlError(rc);
  if (mode != "wal") {
    Console::Warning("preferences: " + path.string() + " cannot use a write-ahead log (journal mode " +
                     mode.value_or("unknown") + ")");
  }
  std::optional<std::string> ignored;
  rc = QueryText(db, "PRAGMA synchronous=NORMAL", ignored);
  if (rc != SQLITE_OK) return sqlError(rc);

  if (!Prepare(db, why)) {
    int code = sqlite3_errcode(db);
    sqlite3_close(db);
    return IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  }
  inMemory_ = false;
  return OpenResult::Ok;
}

void PreferenceStore::OpenMemory() {
  sqlite3* db = nullptr;
  std::string why;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK ||
      !Prepare(db, why)) {
    Console::Error("preferences: cannot even open a store in memory; preferences read as defaults");
    sqlite3_close(db);
    db_ = nullptr;
  }
  inMemory_ = true;
}

// Creates the table if needed and prepares every statement; on success the store owns db.
bool PreferenceStore::Prepare(sqlite3* db, std::string& why) {
  sqlite3_stmt* stmts[5] = {};
  const char* sql[5] = {
      "SELECT type, value FROM prefs WHERE key = ?1",
      "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
      "DELETE FROM prefs WHERE key = ?1",
      "DELETE FROM prefs",
      "SELECT key, type, value FROM prefs ORDER BY key",
  };
  bool ok = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < 5; ++i) {
    ok = sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr) == SQLITE_OK;
  }
  if (!ok) {
    why = sqlite3_errmsg(db);
    for (auto* s : stmts) sqlite3_finalize(s);
    return false;
  }
  db_ = db;
  get_ = stmts[0];
  set_ = stmts[1];
  delete_ = stmts[2];
  clear_ = stmts[3];
  all_ = stmts[4];
  return true;
}

void PreferenceStore::Shut() {
  for (sqlite3_stmt** s : {&get_, &set_, &delete_, &clear_, &all_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

// Console lines are written after mutex_ is released, so a log listener may use the store.
bool PreferenceStore::Lookup(std::string_view key, Row& row) const {
  if (key.size() > kMaxText) return false;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    StatementUse use(get_);
    sqlite3_bind_text(get_, 1, Chars(key), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
      row.Read(get_, 0);
      return true;
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  }
  if (!error.empty()) Console::Error("preferences: cannot read '" + std::string(key) + "': " + error);
  return false;
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
  Row row;
  if (!Lookup(key, row)) return def;
  auto value = row.Decode();
  if (value && std::holds_alternative<int>(*value)) return std::get<int>(*value);
  return def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
  Row row;
  if (!Lookup(key, row)) return def;
  auto value = row.Decode();
  if (value && std::holds_alternative<float>(*value)) return std::get<float>(*value);
  return def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string def) const {
  Row row;
  if (!Lookup(key, row)) return def;
  auto value = row.Decode();
  if (value && std::holds_alternative<std::string>(*value)) return std::move(std::get<std::string>(*value));
  return def;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  Row row;
  return Lookup(key, row) && row.Decode().has_value();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Write(key, kInt, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Console::Warning("preferences: not storing NaN for '" + std::string(key) + "'");
    return;
  }
  Write(key, kFloat, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Write(key, kString, value);
}

void PreferenceStore::Write(std::string_view key, int type,
                            const std::variant<int, float, std::string_view>& value) {
  auto* text = std::get_if<std::string_view>(&value);
  if (key.size() > kMaxText || (text != nullptr && text->size() > kMaxText)) {
    NoteFailure("refused an entry of more than " + std::to_string(kMaxText) + " bytes");
    Console::Error("preferences: refusing an entry of more than " + std::to_string(kMaxText) + " bytes");
    return;
  }
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    StatementUse use(set_);
    sqlite3_bind_text(set_, 1, Chars(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(set_, 2, type);
    if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(set_, 3, *i);
    if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(set_, 3, *f);
    if (text != nullptr)
      sqlite3_bind_text(set_, 3, Chars(*text), static_cast<int>(text->size()), SQLITE_STATIC);
    error = Run(set_);
    if (error.empty()) CountWrite("set", key);
  }
  if (!error.empty()) {
    NoteFailure("cannot store '" + std::string(key) + "': " + error);
    Console::Error("preferences: cannot store '" + std::string(key) + "' in " + file_.string() + ": " +
                   error);
  }
}

void PreferenceStore::DeleteKey(std::string_view key) {
  if (key.size() > kMaxText) return;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    StatementUse use(delete_);
    sqlite3_bind_text(delete_, 1, Chars(key), static_cast<int>(key.size()), SQLITE_STATIC);
    error = Run(delete_);
    if (error.empty()) CountWrite("delete", key);
  }
  if (!error.empty()) NoteFailure("cannot delete '" + std::string(key) + "': " + error);
  if (!error.empty())
    Console::Error("preferences: cannot delete '" + std::string(key) + "' from " + file_.string() + ": " +
                   error);
}

void PreferenceStore::DeleteAll() {
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    StatementUse use(clear_);
    error = Run(clear_);
    if (error.empty()) CountWrite("delete-all", "");
  }
  if (!error.empty()) NoteFailure("cannot delete the entries: " + error);
  if (!error.empty())
    Console::Error("preferences: cannot delete the entries of " + file_.string() + ": " + error);
}

// Runs a write statement (its own transaction unless one is open); returns SQLite's message on failure.
std::string PreferenceStore::Run(sqlite3_stmt* stmt) {
  return sqlite3_step(stmt) == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db_));
}

void PreferenceStore::Save() {
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || inMemory_) return;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
    }
  }
  if (!error.empty()) Console::Warning("preferences: checkpoint of " + file_.string() + " failed: " + error);
}

std::vector<PreferenceStore::Entry> PreferenceStore::All() const {
  std::vector<Entry> entries;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return entries;
    StatementUse use(all_);
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
      Row row;
      row.Read(all_, 1);
      auto value = row.Decode();
      const unsigned char* key = sqlite3_column_text(all_, 0);
      if (!value || key == nullptr) continue;
      Entry entry;
      entry.key.assign(reinterpret_cast<const char*>(key), sqlite3_column_bytes(all_, 0));
      entry.type = row.type == kInt ? Type::Int : row.type == kFloat ? Type::Float : Type::String;
      entry.value = std::move(*value);
      entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
  }
  if (!error.empty()) Console::Error("preferences: cannot list " + file_.string() + ": " + error);
  return entries;
}

// ---- transactions ----

PreferenceStore::Transaction::Transaction() : Transaction(Instance()) {}

PreferenceStore::Transaction::Transaction(PreferenceStore& store)
    : store_(store), exceptions_(std::uncaught_exceptions()) {
  store_.Begin(*this);
}

PreferenceStore::Transaction::~Transaction() {
  store_.End(*this, std::uncaught_exceptions() > exceptions_);
}

// The scope keeps mutex_ locked from Begin to End, so other threads wait for the whole change.
void PreferenceStore::Begin(Transaction& t) {
  mutex_.lock();
  ++depth_;
  if (db_ == nullptr) return;
  std::string error;
  t.outermost_ = depth_ == 1;
  if (t.outermost_) {
    failed_ = false;
    Exec("BEGIN IMMEDIATE", error);
  } else {
    t.savepoint_ = "nested" + std::to_string(depth_);
    Exec(("SAVEPOINT " + t.savepoint_).c_str(), error);
  }
  if (!error.empty()) {
    failed_ = true;
    NoteFailure("cannot start a change: " + error);
    Console::Error("preferences: cannot start a change of " + file_.string() + ": " + error);
  }
}

void PreferenceStore::End(Transaction& t, bool unwinding) {
  std::string error;
  std::string what;
  if (db_ != nullptr) {
    if (!t.outermost_) {
      if (unwinding) {
        Exec(("ROLLBACK TO " + t.savepoint_).c_str(), error);
        generation_.fetch_add(1, std::memory_order_acq_rel);
      }
      Exec(("RELEASE " + t.savepoint_).c_str(), error);
    } else if (unwinding || failed_) {
      // SQLite may have ended the transaction itself after a failed write.
      if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK", error);
      if (unwinding) generation_.fetch_add(1, std::memory_order_acq_rel);
      if (failed_ && !unwinding) what = "a write of the change failed, so none of it is kept";
    } else {
      Exec("COMMIT", error);
      if (error.empty()) {
        CountWrite("commit", "");
      } else {
        std::string ignored;
        if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK", ignored);
        what = "cannot commit a change (" + error + "), so none of it is kept";
      }
    }
  }
  if (t.outermost_) failed_ = false;
  --depth_;
  if (!what.empty()) NoteFailure(what);
  mutex_.unlock();
  if (!what.empty())
    Console::Error("preferences: " + file_.string() + ": " + what);
  else if (!error.empty())
    Console::Error("preferences: " + file_.string() + ": " + error);
}

void PreferenceStore::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK && error.empty())
    error = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
}

void PreferenceStore::NoteFailure(const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (depth_ > 0) failed_ = true;
  if (!inMemory_ && notSaved_.empty()) notSaved_ = reason;
}

bool PreferenceStore::Saves() const {
  std::lock_guard lock(mutex_);
  return notSaved_.empty() && (!inMemory_ || file_ == ":memory:");
}

std::string PreferenceStore::NotSavedReason() const {
  std::lock_guard lock(mutex_);
  if (notSaved_.empty() && inMemory_ && file_ != ":memory:") return "preferences are kept in memory";
  return notSaved_;
}

// Test builds only: GM_PREFS_TRACE names a file that gets one line per write that reached the database
// ("<n> set <key>", "<n> commit"), GM_PREFS_KILL_AT_WRITE=<n> makes the process kill itself right after
// its n-th such write, so a test can stop the game at every point where the file changes.
void PreferenceStore::CountWrite(const char* what, std::string_view key) {
#ifdef GM_TEST_HOOKS
  if (inMemory_) return;
  struct Hook {
    long killAt = -1;
    int trace = -1;
    long count = 0;
  };
  static Hook hook = [] {
    Hook h;
    if (const char* n = std::getenv("GM_PREFS_KILL_AT_WRITE")) h.killAt = std::strtol(n, nullptr, 10);
    if (const char* f = std::getenv("GM_PREFS_TRACE"))
      h.trace = ::open(f, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return h;
  }();
  ++hook.count;
  if (hook.trace >= 0) {
    std::string line = std::to_string(hook.count) + " " + what;
    if (!key.empty()) line += " " + std::string(key);
    line += "\n";
    if (::write(hook.trace, line.data(), line.size()) < 0) {
    }
  }
  if (hook.count == hook.killAt) ::raise(SIGKILL);
#else
  (void)what;
  (void)key;
#endif
}

}  // namespace gm
