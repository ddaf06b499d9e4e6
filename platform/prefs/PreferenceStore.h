#pragma once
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
// another type gives the caller's default. Every write is committed on its own, so a killed process keeps
// every write that returned. Safe to use from any thread.
//
// A file that cannot be opened, is damaged or is not a preference store is moved aside under a dated name
// (with its -wal/-shm) and a fresh store starts; if no file can be used at all the store lives in memory
// for the run. Both cases log an error; neither throws.
class PreferenceStore {
 public:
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

 private:
  struct Row;
  enum class OpenResult { Ok, Damaged, Failed };

  void Open();
  OpenResult TryOpen(const std::filesystem::path& path, std::string& why);
  void OpenMemory();
  bool Prepare(sqlite3* db, std::string& why);
  void Shut();
  bool Lookup(std::string_view key, Row& row) const;
  void Write(std::string_view key, int type, const std::variant<int, float, std::string_view>& value);
  std::string Run(sqlite3_stmt* stmt);

  std::filesystem::path file_;
  bool inMemory_ = false;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
};

}  // namespace gm
