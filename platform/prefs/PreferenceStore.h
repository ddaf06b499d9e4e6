#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gm {

// Key-value preferences in one SQLite file. Each entry keeps the type it was written with; reading it as
// another type gives the caller's default. A write outside a transaction is committed on its own, so a
// killed process keeps every write that returned. Safe to use from any thread.
//
// Several writes that belong together (a purchase: coins and the thing bought; a sale: coins, experience,
// counters and the car leaving) go in one Transaction, so a crash keeps all of them or none:
//
//   void Shop::Buy(int id) {
//     gm::PreferenceStore::Transaction change;  // the app's store
//     coins.SetValue(coins.Value() - price);
//     owned.SetValue(true);
//   }                                           // committed here, as one change
//
// Rules for every operation that writes more than one entry:
// - open the scope before the first read the writes depend on, and let it end with the operation;
// - scopes nest: a helper may open its own, only the outermost one commits;
// - a scope left by an exception undoes what was written inside it (an inner scope through a savepoint, so
//   an outer scope that catches the exception still commits its own writes);
// - reads inside see the pending writes; other threads' calls wait until the outermost scope ends, so keep
//   the scope short and never wait on another thread inside it.
//
// A file that cannot be opened, is damaged or is not a preference store is moved aside under a dated name
// (with its -wal/-shm) and a fresh store starts; if no file can be used at all the store lives in memory
// for the run. A store the process may read but not write (read-only file or folder) is copied into memory:
// the run starts from what it holds, and nothing reaches the file. Each case logs an error; none throws.
// Saves() and NotSavedReason() say whether the run's writes are kept.
class PreferenceStore {
 public:
  // One atomic change of a store; see above. Not copyable or movable: it lives in one scope.
  class Transaction {
   public:
    Transaction();  // on Instance()
    explicit Transaction(PreferenceStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    friend class PreferenceStore;
    PreferenceStore& store_;
    int exceptions_;
    bool outermost_ = false;
    std::string savepoint_;
  };

  enum class Type { Int, Float, String };
  struct Entry {
    std::string key;
    Type type;
    std::variant<int, float, std::string> value;
  };

  static constexpr const char* kFileName = "prefs.db";

  // The app's store: <persistent folder>/prefs.db, opened on first use. The reference stays valid until
  // Close(); callers must not keep it across one. Opening may log, so a console listener must not call
  // Instance() itself.
  static PreferenceStore& Instance();
  // Closes the app's store; the next Instance() opens it again (a fresh engine run sees a clean slate).
  static void Close();

  // Opens (or creates) the store at file; ":memory:" keeps it in memory.
  explicit PreferenceStore(std::filesystem::path file);
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string def = "") const;
  // True for an entry of any type; a malformed row (edited by hand) reads as missing everywhere.
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  // NaN is refused with a warning (the entry stays as it was): the database cannot hold it.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes are already durable; this folds the write-ahead log into the main file.
  void Save();

  // Every entry, ordered by key. Rows that do not hold a value of their type are left out.
  std::vector<Entry> All() const;

  // The file asked for, and whether the store fell back to memory instead.
  const std::filesystem::path& File() const { return file_; }
  bool InMemory() const { return inMemory_; }
  // True when the run's writes reach the file; otherwise NotSavedReason() says why in a few words (the
  // file is read-only, no file could be opened, a write failed). A ":memory:" store asked for as such saves.
  bool Saves() const;
  std::string NotSavedReason() const;
  // Bumped whenever a transaction is undone: values cached from the store before may be stale.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  struct Row;
  enum class OpenResult { Ok, Damaged, Failed };

  void Open();
  bool OpenReadOnlyCopy(const std::filesystem::path& path, std::string& why);
  void Begin(Transaction& t);
  void End(Transaction& t, bool unwinding);
  void NoteFailure(const std::string& reason);
  void Exec(const char* sql, std::string& error);
  void CountWrite(const char* what, std::string_view key);
  OpenResult TryOpen(const std::filesystem::path& path, std::string& why);
  void OpenMemory();
  bool Prepare(sqlite3* db, std::string& why);
  void Shut();
  bool Lookup(std::string_view key, Row& row) const;
  void Write(std::string_view key, int type, const std::variant<int, float, std::string_view>& value);
  std::string Run(sqlite3_stmt* stmt);

  std::filesystem::path file_;
  bool inMemory_ = false;
  // Recursive: an open transaction holds it for its whole scope, and the calls inside take it again.
  mutable std::recursive_mutex mutex_;
  int depth_ = 0;        // open transaction scopes
  bool failed_ = false;  // a write of the open transaction failed: it ends in a rollback
  std::atomic<uint64_t> generation_{0};
  std::string notSaved_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
};

}  // namespace gm
