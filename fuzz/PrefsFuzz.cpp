// Stored preference values as a hand edit or another program may leave them (any type tag, any storage
// class, any bytes) read back through the store's typed reads: a value reads as its own type or as the
// caller's default, never a crash, and reads agree with one another.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/Console.h"
#include "platform/prefs/PreferenceStore.h"

namespace {
struct Fixture {
  std::filesystem::path file;
  gm::PreferenceStore* store = nullptr;
  sqlite3* raw = nullptr;
  Fixture() {
    gm::Console::SetEcho(false);
    file = std::filesystem::temp_directory_path() / ("gm-prefs-fuzz-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    store = new gm::PreferenceStore(file);  // creates the schema; lives for the whole run
    if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) __builtin_trap();
    // The rows are scratch: no need to wait for the disk between inputs.
    sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  FuzzedDataProvider in(data, size);
  sqlite3_exec(f.raw, "BEGIN; DELETE FROM prefs", nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(f.raw, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, ?, ?)", -1, &put, nullptr);
  std::string keys[4];
  for (int i = 0; i < 4 && in.remaining_bytes() > 0; ++i) {
    keys[i] = in.ConsumeRandomLengthString(16);
    sqlite3_reset(put);
    sqlite3_bind_text(put, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_TRANSIENT);
    if (in.ConsumeBool())
      sqlite3_bind_int(put, 2, in.ConsumeIntegralInRange(-1, 3));
    else
      sqlite3_bind_text(put, 2, "x", 1, SQLITE_STATIC);
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0:
        sqlite3_bind_int64(put, 3, in.ConsumeIntegral<int64_t>());
        break;
      case 1:
        sqlite3_bind_double(put, 3, in.ConsumeFloatingPoint<double>());
        break;
      case 2: {
        std::string text = in.ConsumeRandomLengthString(64);
        sqlite3_bind_text(put, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        std::string blob = in.ConsumeRandomLengthString(64);
        sqlite3_bind_blob(put, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    sqlite3_step(put);
  }
  sqlite3_finalize(put);
  sqlite3_exec(f.raw, "COMMIT", nullptr, nullptr, nullptr);

  const gm::PreferenceStore& store = *f.store;
  for (const std::string& key : keys) {
    int i = store.GetInt(key, 7);
    float x = store.GetFloat(key, 0.5f);
    std::string s = store.GetString(key, "default");
    bool has = store.HasKey(key);
    // A key that holds none of the three types is missing; one of some type gives the others' defaults.
    int typed = (i != 7 || store.GetInt(key, 8) != 8) + (x != 0.5f || store.GetFloat(key, 1.5f) != 1.5f) +
                (s != "default" || store.GetString(key, "other") != "other");
    if (typed > 1 || has != (typed == 1)) __builtin_trap();
    if (std::isnan(x)) __builtin_trap();
  }
  for (const auto& e : store.All())
    if (!store.HasKey(e.key)) __builtin_trap();
  return 0;
}
