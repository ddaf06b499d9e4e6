/*
 * Runs a preference store on real SQLite files and checks what survives reopening, damage, killed
 * processes, nested transactions and missing write permission. The fixture gives a test its own
 * temporary folder and collects console errors and warnings, so a test can check what was reported
 * as well as what was stored. State on disk is judged from outside the store under test, by
 * comparing raw bytes or by opening a second store on the same file. Broken files are made with
 * raw bytes or raw SQL, and crashes with forked children. The shared instance, the app folders and
 * the console listener are process-wide, so teardown resets them.
 */
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"

namespace gm {
namespace {

namespace fs = std::filesystem;
using Type = PreferenceStore::Type;

// Gives nullopt when the file cannot be opened, which keeps a missing file apart from an empty
// one. Two missing files compare equal, so callers can compare logs that may not exist.
std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The same seed gives the same bytes, so a test can rebuild the expected contents later instead of
// keeping them.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Runs SQL on a raw connection, for crafting files the store did not write.
void RawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the test that called it carries on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // The message is copied first because sqlite3_free releases it. The connection is also closed
  // before the result is checked, so a failed statement does not leave the file open.
  std::string message = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// While alive, file permissions apply to this thread even for root (which ignores them otherwise): the two
// capabilities that override them are dropped from its effective set and put back at the end.
class PermissionsApply {
 public:
  PermissionsApply() {
    // Version 3 of this interface passes each set as two 32-bit halves, which is why the data
    // arrays have two elements. The header's pid stays 0, meaning the calling thread.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // Both capabilities have numbers below 32, so only the first half changes. The permitted set
    // is left alone; without it the destructor could not raise the effective bits again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, reduced);
  }
  ~PermissionsApply() { syscall(SYS_capset, &header_, saved_); }
  // A copy would restore the saved set a second time, possibly while another guard still relies on
  // the reduced one.
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

// Shared setup for the tests below. Nothing is opened here: a test constructs its store itself,
// often after preparing the file, and the lists start out empty.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "gm-prefs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and templ holds
    // the real folder name only after the call.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    file_ = dir_ / PreferenceStore::kFileName;
    // The listener captures this, so it has to be removed before the fixture goes away; the
    // returned id is kept for that.
    listener_ = Console::AddListener([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors_.push_back(line);
      if (level == LogLevel::Warning) warnings_.push_back(line);
    });
  }
  void TearDown() override {
    Console::RemoveListener(listener_);
    // The shared store is closed before its folder is deleted, so no open connection is left on
    // removed files.
    PreferenceStore::Close();
    AppFolders::Reset();
    std::error_code ec;
    // With an error code the removal reports failure instead of throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  // Files moved aside in dir_, main files only (not their -wal/-shm).
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> found;
    // regex_match must cover the whole name: eight digits, six digits and an optional number. A
    // name with "-wal" or "-shm" after that does not match, which leaves the main files only.
    const std::regex name(R"(prefs\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (std::regex_match(e.path().filename().string(), name)) found.push_back(e.path());
    }
    // A directory is listed in no fixed order, so the result is sorted to make it repeatable.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
  fs::path file_;
  int listener_ = 0;
  // Messages at error level since SetUp. Tests of normal use expect this to stay empty, and the
  // damage tests expect exactly one entry.
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

TEST_F(PreferenceStoreTest, TypedValuesRoundTripAcrossReopen) {
  // The length is given because the text would otherwise end at the inner NUL, giving "a" instead
  // of three bytes.
  const std::string withNul("a\0b", 3);
  {
    PreferenceStore store(file_);
    ASSERT_FALSE(store.InMemory());
    store.SetInt("int", 42);
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetFloat("float", 0.1f);
    // A whole number must stay a float on disk; stored as an integer it would read as missing, as
    // the malformed-row test shows.
    store.SetFloat("whole", 3.0f);
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("inf", -std::numeric_limits<float>::infinity());
    store.SetString("text", "grüße, 車");
    store.SetString("nul", withNul);
    store.SetString("empty", "");
    store.SetString("", "empty key");
    store.SetInt("changed", 1);
    store.SetString("changed", "now text");
    store.SetInt("gone", 5);
    store.DeleteKey("gone");
  }
  // The first store was closed at the end of the block above, so these values come from the file
  // and not from the old object's memory.
  PreferenceStore store(file_);
  EXPECT_EQ(store.GetInt("int"), 42);
  EXPECT_EQ(store.GetInt("min"), INT_MIN);
  EXPECT_EQ(store.GetInt("max"), INT_MAX);
  // The comparison is exact on purpose: a float may not be rounded on its way through the file.
  EXPECT_EQ(store.GetFloat("float"), 0.1f);
  EXPECT_EQ(store.GetFloat("whole"), 3.0f);
  EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetString("text"), "grüße, 車");
  EXPECT_EQ(store.GetString("nul"), withNul);
  // A stored empty string is a value, so the default must not replace it.
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString(""), "empty key");
  EXPECT_EQ(store.GetString("changed"), "now text");
  // The later SetString replaced the type along with the value, so the key no longer reads as an
  // int.
  EXPECT_EQ(store.GetInt("changed", -1), -1);
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("gone", 9), 9);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PreferenceStoreTest, MissingAndWrongTypeReadsGiveTheDefault) {
  PreferenceStore store(file_);
  store.SetInt("i", 7);
  store.SetFloat("f", 2.5f);
  store.SetString("s", "12");

  EXPECT_EQ(store.GetInt("missing", 3), 3);
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetString("missing", "d"), "d");
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_FALSE(store.HasKey("missing"));

  // No conversion between types, even where one would be obvious.
  EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("i", "d"), "d");
  EXPECT_EQ(store.GetInt("f", -1), -1);
  EXPECT_EQ(store.GetString("f", "d"), "d");
  // The text "12" is not parsed, so the default comes back.
  EXPECT_EQ(store.GetInt("s", -1), -1);
  EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);
  EXPECT_TRUE(store.HasKey("i"));
  EXPECT_TRUE(store.HasKey("f"));
  EXPECT_TRUE(store.HasKey("s"));
}

TEST_F(PreferenceStoreTest, NanIsRefusedAndKeepsThePreviousValue) {
  PreferenceStore store(file_);
  store.SetFloat("f", 1.25f);
  // SQLite stores a NaN as NULL, which could not be read back as a float. The store therefore
  // warns, naming the key, and leaves 1.25 in place.
  store.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store.GetFloat("f"), 1.25f);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("'f'"), std::string::npos) << warnings_[0];
}

TEST_F(PreferenceStoreTest, AllListsEveryEntryWithItsTypeAndDeleteAllEmptiesTheStore) {
  PreferenceStore store(file_);
  store.SetString("b", "two");
  store.SetInt("c", 3);
  store.SetFloat("a", 1.5f);
  auto all = store.All();
  ASSERT_EQ(all.size(), 3u);
  // Entries were written in the order b, c, a and are listed as a, b, c, so the listing is sorted
  // by key.
  EXPECT_EQ(all[0].key, "a");
  EXPECT_EQ(all[0].type, Type::Float);
  EXPECT_EQ(std::get<float>(all[0].value), 1.5f);
  EXPECT_EQ(all[1].key, "b");
  EXPECT_EQ(all[1].type, Type::String);
  EXPECT_EQ(std::get<std::string>(all[1].value), "two");
  EXPECT_EQ(all[2].key, "c");
  EXPECT_EQ(all[2].type, Type::Int);
  EXPECT_EQ(std::get<int>(all[2].value), 3);

  store.DeleteAll();
  EXPECT_TRUE(store.All().empty());
  EXPECT_FALSE(store.HasKey("c"));
  store.SetInt("after", 1);
  EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_F(PreferenceStoreTest, ReadingNeverWrites) {
  {
    PreferenceStore store(file_);
    store.SetInt("i", 1);
    store.SetString("s", "x");
  }
  PreferenceStore store(file_);
  // Opening may create the empty log; from here on nothing may change on disk.
  const auto db = ReadFile(file_);
  // The log is compared too, because in write-ahead mode a write lands there first and the main
  // file could stay unchanged. If there is no log, both reads give nullopt and still match.
  const auto wal = ReadFile(dir_ / "prefs.db-wal");
  ASSERT_TRUE(db.has_value());
  for (int i = 0; i < 50; ++i) {
    const std::string key = "missing" + std::to_string(i);
    // Asking for a missing key must not store the default, and neither must the wrong-type read of
    // "i" below.
    EXPECT_EQ(store.GetInt(key, i), i);
    EXPECT_EQ(store.GetFloat(key, 1.0f), 1.0f);
    EXPECT_EQ(store.GetString(key, "d"), "d");
    EXPECT_FALSE(store.HasKey(key));
    EXPECT_EQ(store.GetFloat("i", 2.0f), 2.0f);
    EXPECT_EQ(store.GetString("s"), "x");
  }
  EXPECT_EQ(store.All().size(), 2u);
  EXPECT_TRUE(ReadFile(file_) == db);
  EXPECT_TRUE(ReadFile(dir_ / "prefs.db-wal") == wal);
}

TEST_F(PreferenceStoreTest, WritesFromSeveralThreads) {
  PreferenceStore store(file_);
  constexpr int kThreads = 6;
  constexpr int kWrites = 150;
  // Threads count their mismatches here, and the main thread checks the total once after joining
  // them.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes, and ends, while the threads still
    // run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
        // With at most 150 writes a thread, the values never overlap: thread 2 at write 7 stores
        // 2007, and thread 3 starts at 3000.
        store.SetInt(key, t * 1000 + i);
        store.SetString("last" + std::to_string(t), key);
        if (store.GetInt(key, -1) != t * 1000 + i) ++mismatches;
        if (store.GetString("last" + std::to_string(t)) != key) ++mismatches;
        if (i % 50 == 0) store.All();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  // 6 threads times 150 keys, plus one "last" key for each thread, makes 906 entries.
  EXPECT_EQ(store.All().size(), static_cast<size_t>(kThreads * kWrites + kThreads));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(store.GetInt("t" + std::to_string(t) + "." + std::to_string(i)), t * 1000 + i);
    }
  }
  EXPECT_TRUE(errors_.empty());
}

// A child process writes entries and acknowledges each one after the write returns; it is killed part-way.
// Every acknowledged write must be there afterwards and the file must open cleanly. Three rounds, so later
// children also start from a log a killed process left behind.
TEST_F(PreferenceStoreTest, AcknowledgedWritesSurviveAKilledProcess) {
  // Kept across the rounds, so a later round also checks that entries from earlier ones are still
  // there.
  std::set<int> acknowledged;
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Rounds start at 0, 1000000 and 2000000, so their keys do not collide.
    const int first = round * 1000000;
    // The parent has no store open when it forks; an SQLite connection must not be carried into a
    // child process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      PreferenceStore store(file_);
      for (int i = first;; ++i) {
        if (i % 2 == 0) {
          store.SetInt("k" + std::to_string(i), i);
        } else {
          store.SetString("k" + std::to_string(i), "value " + std::to_string(i));
        }
        // The number is sent only after the store's write has returned, which is what makes it an
        // acknowledgement. _exit ends the child without running the parent's test teardown in it.
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
      }
    }
    // The parent must give up its own write end, or the draining loop below would never see the
    // end of the pipe and would block.
    close(fds[1]);
    int value = 0;
    int count = 0;
    while (count < 200 && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
      acknowledged.insert(value);
      ++count;
    }
    ASSERT_EQ(count, 200) << "child stopped early";
    // SIGKILL cannot be handled, so the child has no chance to close its store or finish a write.
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Acknowledgements still in the pipe count as well.
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
      acknowledged.insert(value);
    close(fds[0]);

    PreferenceStore store(file_);
    ASSERT_FALSE(store.InMemory());
    int missing = 0;
    for (int i : acknowledged) {
      const std::string key = "k" + std::to_string(i);
      // The parity of the number tells which type the child wrote, matching the choice in its
      // loop.
      bool ok =
          i % 2 == 0 ? store.GetInt(key, -1) == i : store.GetString(key) == "value " + std::to_string(i);
      if (!ok) ++missing;
    }
    EXPECT_EQ(missing, 0) << "round " << round;
    // At most the one write in flight when the kill came is there without an acknowledgement.
    EXPECT_GE(store.All().size(), acknowledged.size());
    // Each round so far may have left one such write, so the last round, with round = 2, allows
    // three extra entries.
    EXPECT_LE(store.All().size(), acknowledged.size() + round + 1);
  }
  EXPECT_TRUE(Aside().empty());
  EXPECT_TRUE(errors_.empty());
}

struct DamageCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // Creates the unusable file at the given path. It is a plain function pointer, so the lambdas
  // below may not capture anything.
  void (*make)(const fs::path& file);
};
// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class PreferenceStoreDamage : public PreferenceStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferenceStoreDamage, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
  GetParam().make(file_);
  // Taken before the store opens the path, since opening moves these files away and puts new ones
  // there.
  const auto oldBytes = ReadFile(file_);
  const auto oldWal = ReadFile(dir_ / "prefs.db-wal");
  const auto oldShm = ReadFile(dir_ / "prefs.db-shm");
  const bool wasFolder = fs::is_directory(file_);

  {
    PreferenceStore store(file_);
    EXPECT_FALSE(store.InMemory());
    EXPECT_EQ(store.GetInt("any", 4), 4);
    store.SetInt("fresh", 1);
    EXPECT_EQ(store.GetInt("fresh"), 1);
  }

  // Exactly one file was moved, and it must be unchanged, together with its log and shared-memory
  // file if it had them. For cases without those, both sides are nullopt.
  auto aside = Aside();
  ASSERT_EQ(aside.size(), 1u);
  if (wasFolder) {
    EXPECT_TRUE(fs::is_directory(aside[0]));
  } else {
    EXPECT_TRUE(ReadFile(aside[0]) == oldBytes);
  }
  // Compared without printing: the contents are binary.
  EXPECT_TRUE(ReadFile(aside[0].string() + "-wal") == oldWal);
  EXPECT_TRUE(ReadFile(aside[0].string() + "-shm") == oldShm);

  ASSERT_EQ(errors_.size(), 1u);
  // The space after the path matters: the new name begins with the old one, so without it the
  // moved file's path alone would satisfy the check.
  EXPECT_NE(errors_[0].find(file_.string() + " "), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find(aside[0].string()), std::string::npos) << errors_[0];

  // The fresh file is a healthy store: it opens without complaint and kept the write.
  PreferenceStore again(file_);
  EXPECT_EQ(again.GetInt("fresh"), 1);
  // Opening the replacement must neither move it aside nor report anything new.
  EXPECT_EQ(Aside().size(), 1u);
  EXPECT_EQ(errors_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceStoreDamage,
    ::testing::Values(DamageCase{"RandomBytes",
                                 [](const fs::path& f) { WriteFile(f, RandomBytes(8192, 1)); }},
                      DamageCase{"RandomBytesWithLogs",
                                 [](const fs::path& f) {
                                   WriteFile(f, RandomBytes(8192, 2));
                                   // A stale log beside a fresh database would belong to the wrong
                                   // file, so both companions have to move with the main one.
                                   WriteFile(f.string() + "-wal", RandomBytes(5000, 3));
                                   WriteFile(f.string() + "-shm", RandomBytes(32768, 4));
                                 }},
                      DamageCase{"TextFile", [](const fs::path& f) { WriteFile(f, "volume=3\nmusic=on\n"); }},
                      DamageCase{"WrongTableShape",
                                 [](const fs::path& f) {
                                   // This is a valid SQLite file with a table of the expected
                                   // name, so only a look at its columns can show that it does not
                                   // fit.
                                   RawExec(f,
                                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); "
                                           "INSERT INTO prefs VALUES('volume', '3')");
                                 }},
                      DamageCase{"OtherProgramsDatabase",
                                 [](const fs::path& f) {
                                   // Also a valid database, but it has no prefs table at all. It
                                   // is moved aside with its data rather than gaining the store's
                                   // table.
                                   RawExec(f,
                                           "CREATE TABLE scores(name TEXT, points INTEGER); "
                                           "INSERT INTO scores VALUES('x', 5)");
                                 }},
                      DamageCase{"DamagedPages",
                                 [](const fs::path& f) {
                                   {
                                     // The store is closed at the end of this block, before the
                                     // file is damaged directly.
                                     PreferenceStore store(f);
                                     for (int i = 0; i < 2000; ++i)
                                       store.SetString("key" + std::to_string(i), "value");
                                   }
                                   std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
                                   // Bytes 12288 to 16383 are overwritten, while the header at the
                                   // start stays intact. The file still looks like a database, and
                                   // the damage lies deeper. Opening with in and out keeps the
                                   // rest of the contents.
                                   io.seekp(4096 * 3);
                                   const std::string junk(4096, '\xff');
                                   io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                                 }},
                      DamageCase{"Folder", [](const fs::path& f) { fs::create_directories(f / "inner"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, RepeatedDamageKeepsEveryOldFile) {
  WriteFile(file_, RandomBytes(4096, 10));
  { PreferenceStore store(file_); }
  WriteFile(file_, RandomBytes(4096, 11));
  { PreferenceStore store(file_); }
  auto aside = Aside();
  ASSERT_EQ(aside.size(), 2u);
  // Compared as a set, because the order of the moved files' names need not follow the order of
  // the damage.
  std::set<std::string> contents{*ReadFile(aside[0]), *ReadFile(aside[1])};
  EXPECT_TRUE(contents == (std::set<std::string>{RandomBytes(4096, 10), RandomBytes(4096, 11)}));
}

TEST_F(PreferenceStoreTest, MalformedRowsReadAsMissingWithoutLosingTheFile) {
  {
    PreferenceStore store(file_);
    store.SetInt("good", 1);
  }
  // The middle column is the type, 0 for int, 1 for float and 2 for string, as the reads below
  // show. Each row breaks one rule: 10000000000 exceeds INT_MAX, 1e300 exceeds the float range,
  // and others hold a value of the wrong storage class or an unknown type.
  RawExec(file_,
          "INSERT INTO prefs VALUES('int-as-text', 0, 'abc'); "
          "INSERT INTO prefs VALUES('int-too-big', 0, 10000000000); "
          "INSERT INTO prefs VALUES('float-too-big', 1, 1e300); "
          "INSERT INTO prefs VALUES('float-as-int', 1, 4); "
          "INSERT INTO prefs VALUES('string-as-blob', 2, x'00ff'); "
          "INSERT INTO prefs VALUES('unknown-type', 9, 'x'); "
          "INSERT INTO prefs VALUES('type-as-text', 'zero', 5)");
  PreferenceStore store(file_);
  EXPECT_EQ(store.GetInt("int-as-text", -1), -1);
  EXPECT_EQ(store.GetInt("int-too-big", -1), -1);
  EXPECT_EQ(store.GetFloat("float-too-big", -1.0f), -1.0f);
  EXPECT_EQ(store.GetFloat("float-as-int", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("string-as-blob", "d"), "d");
  EXPECT_EQ(store.GetString("unknown-type", "d"), "d");
  EXPECT_FALSE(store.HasKey("unknown-type"));
  EXPECT_EQ(store.GetInt("type-as-text", -1), -1);
  auto all = store.All();
  // Of the eight rows only the well-formed one is listed; bad rows are skipped one by one.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].key, "good");
  // Writing over a malformed row repairs it.
  store.SetInt("int-as-text", 5);
  EXPECT_EQ(store.GetInt("int-as-text"), 5);
  // A bad row costs only itself; the file is not moved aside for it.
  EXPECT_TRUE(Aside().empty());
}

TEST_F(PreferenceStoreTest, UnwritableFolderFallsBackToMemory) {
  WriteFile(dir_ / "plain-file", "x");
  // The path runs through a regular file, so the folder cannot be created even by root, and no
  // permission bits are needed for the test.
  const fs::path file = dir_ / "plain-file" / "sub" / PreferenceStore::kFileName;
  PreferenceStore store(file);
  EXPECT_TRUE(store.InMemory());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(file.string()), std::string::npos) << errors_[0];
  store.SetString("s", "kept for the run");
  EXPECT_EQ(store.GetString("s"), "kept for the run");
  // Save on a memory store must leave the disk alone, which the unchanged plain file below
  // confirms.
  store.Save();
  EXPECT_EQ(ReadFile(dir_ / "plain-file"), "x");
  EXPECT_FALSE(store.Saves());
  EXPECT_NE(store.NotSavedReason().find("cannot create the folder"), std::string::npos);
}

TEST_F(PreferenceStoreTest, InstanceOpensInThePersistentFolderAndCloseReopens) {
  // The folder is set before the first Instance() call, which opens the store in it.
  AppFolders::SetPersistent(dir_ / "data");
  PreferenceStore::Instance().SetInt("level", 4);
  EXPECT_EQ(PreferenceStore::Instance().File(), dir_ / "data" / "prefs.db");
  PreferenceStore::Close();
  {
    PreferenceStore direct(dir_ / "data" / "prefs.db");
    EXPECT_EQ(direct.GetInt("level"), 4);
  }
  EXPECT_EQ(PreferenceStore::Instance().GetInt("level"), 4);

  // A reset of all static state closes the store: the next use opens the file anew.
  StaticRegistry::ResetAll();
  fs::remove_all(dir_ / "data");
  // Set again after the reset and before Instance() is next used, so that the new store opens in
  // this test's folder.
  AppFolders::SetPersistent(dir_ / "data");
  EXPECT_FALSE(PreferenceStore::Instance().HasKey("level"));
  PreferenceStore::Instance().Save();
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.db"));
}

// ---- transactions ----

// Another connection to the file, as a second process would see it.
int Committed(const fs::path& file, const char* key) {
  // A separate connection sees committed data only, and -1 stands for a key that is not committed.
  // The store closes again on return.
  PreferenceStore other(file);
  return other.GetInt(key, -1);
}

TEST_F(PreferenceStoreTest, ATransactionCommitsOnceAtTheOutermostEnd) {
  PreferenceStore store(file_);
  store.SetInt("coins", 600);
  {
    PreferenceStore::Transaction purchase(store);
    store.SetInt("coins", 0);
    {
      PreferenceStore::Transaction inner(store);
      store.SetInt("car", 1);
      // Reads inside see the pending writes; the file does not have them yet.
      EXPECT_EQ(store.GetInt("coins"), 0);
      EXPECT_EQ(store.GetInt("car"), 1);
    }
    // The inner scope has ended by now, yet nothing is committed: only the end of the outermost
    // scope writes to the file.
    EXPECT_EQ(Committed(file_, "coins"), 600);
    EXPECT_EQ(Committed(file_, "car"), -1);
    store.DeleteKey("gone");
  }
  EXPECT_EQ(Committed(file_, "coins"), 0);
  EXPECT_EQ(Committed(file_, "car"), 1);
  EXPECT_TRUE(store.Saves());
  // Committing does not move the generation; the next test shows that undone writes do.
  EXPECT_EQ(store.Generation(), 0u);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PreferenceStoreTest, AnExceptionUndoesTheWritesOfItsScope) {
  struct Case {
    const char* name;
    bool innerThrows;  // else the outer scope is left by the exception
    int coins, car;    // committed afterwards
  };
  // In the first case the exception leaves both scopes and everything returns to 600 and no car.
  // In the second the outer scope catches it, so only the car is undone and coins = 0 is
  // committed.
  for (const Case& c : {Case{"outer", false, 600, -1}, Case{"inner, caught by the outer", true, 0, -1}}) {
    PreferenceStore store(file_);
    // Both cases use the same file, so the first one's entries are cleared.
    store.DeleteAll();
    store.SetInt("coins", 600);
    const uint64_t before = store.Generation();
    try {
      PreferenceStore::Transaction purchase(store);
      store.SetInt("coins", 0);
      try {
        PreferenceStore::Transaction inner(store);
        store.SetInt("car", 1);
        throw std::runtime_error("inner");
      } catch (const std::runtime_error&) {
        // Rethrowing from here unwinds the outer transaction as well.
        if (!c.innerThrows) throw;
      }
      // Reached only when the exception was caught inside; the inner write is already gone while
      // the outer transaction is still open.
      EXPECT_EQ(store.GetInt("car", -1), -1) << c.name;
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.GetInt("coins"), c.coins) << c.name;
    EXPECT_EQ(Committed(file_, "coins"), c.coins) << c.name;
    EXPECT_EQ(Committed(file_, "car"), c.car) << c.name;
    EXPECT_GT(store.Generation(), before) << c.name;
    // The store takes the next change as usual.
    {
      PreferenceStore::Transaction next(store);
      store.SetInt("after", 1);
    }
    EXPECT_EQ(Committed(file_, "after"), 1) << c.name;
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PreferenceStoreTest, OtherThreadsWaitForAnOpenTransaction) {
  PreferenceStore store(file_);
  std::atomic<bool> written{false};
  // Declared outside the transaction's block so that it can be joined after the block. Joining
  // inside would deadlock, as the thread waits for the transaction to end.
  std::thread other;
  {
    PreferenceStore::Transaction change(store);
    store.SetInt("a", 1);
    other = std::thread([&] {
      // Neither sees nor joins the pending change.
      store.SetInt("b", store.GetInt("a", -1));
      written = true;
    });
    // Gives the other thread time to reach the store. If it starts late the check below still
    // holds, so a slow machine cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    store.SetInt("a", 2);
  }
  other.join();
  // The thread's read waited for the commit: it got 2, not the pending 1 and not the default -1.
  EXPECT_EQ(store.GetInt("b"), 2);
  EXPECT_EQ(Committed(file_, "b"), 2);
}

TEST_F(PreferenceStoreTest, AFailedWriteKeepsNoneOfItsChange) {
  PreferenceStore store(file_);
  store.SetInt("coins", 600);
  {
    PreferenceStore::Transaction purchase(store);
    store.SetInt("coins", 0);
    store.SetString("car", std::string(101u * 1000u * 1000u, 'x'));  // refused: too large
    // This write would succeed on its own, but it belongs to a change that has already failed, so
    // it must be dropped too.
    store.SetInt("car", 1);
  }
  EXPECT_EQ(Committed(file_, "coins"), 600);
  EXPECT_EQ(Committed(file_, "car"), -1);
  EXPECT_FALSE(store.Saves());
  EXPECT_FALSE(store.NotSavedReason().empty());
  EXPECT_FALSE(errors_.empty());
}

// ---- a store that cannot be written ----

struct ReadOnlyCase {
  const char* name;
  // Permission bits set on the store's files and on their folder before the store is opened.
  mode_t file, folder;
  bool logLeft;  // the last writer was killed: its entries are still in the log
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
  *os << c.name;
}

class PreferenceStoreReadOnly : public PreferenceStoreTest,
                                public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(PreferenceStoreReadOnly, ItsEntriesAreReadAndNothingReachesTheFile) {
  const ReadOnlyCase& c = GetParam();
  // A folder below dir_, so that its permissions can be changed without touching the fixture's own
  // folder.
  const fs::path folder = dir_ / "data";
  const fs::path file = folder / PreferenceStore::kFileName;
  fs::create_directories(folder);
  if (c.logLeft) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PreferenceStore store(file);
      store.SetInt("coins", 1234);
      _exit(0);  // no close: the entry stays in the log
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Confirms the setup: without entries in the log this case would be the same as the one
    // without a log.
    ASSERT_GT(fs::file_size(folder / "prefs.db-wal"), 0u);
  } else {
    PreferenceStore store(file);
    store.SetInt("coins", 1234);
  }
  const auto bytes = ReadFile(file);
  // The log files may not exist, in which case chmod just fails for them and nothing depends on
  // it.
  for (const char* suffix : {"", "-wal", "-shm"}) chmod((file.string() + suffix).c_str(), c.file);
  chmod(folder.c_str(), c.folder);
  {
    // Declared before the store so that it is destroyed after it; the store's closing is then also
    // subject to the permissions.
    PermissionsApply asUser;
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("coins"), 1234);
    EXPECT_FALSE(store.Saves());
    EXPECT_NE(store.NotSavedReason().find(file.string()), std::string::npos) << store.NotSavedReason();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("will not be kept"), std::string::npos) << errors_[0];
    // The run goes on in memory, transactions included.
    {
      PreferenceStore::Transaction sale(store);
      store.SetInt("coins", 2000);
      store.SetInt("game_count", 1);
    }
    // The change is visible in this run although it never reaches the file.
    EXPECT_EQ(store.GetInt("coins"), 2000);
    store.Save();
  }
  // Write access is given back so that the next store can save and the teardown can delete the
  // folder.
  chmod(folder.c_str(), 0755);
  for (const char* suffix : {"", "-wal", "-shm"}) chmod((file.string() + suffix).c_str(), 0644);
  EXPECT_EQ(ReadFile(file), bytes);
  PreferenceStore again(file);
  // The value from before the run is still there, not the 2000 written in memory. With a log left
  // over it has to be read from that log.
  EXPECT_EQ(again.GetInt("coins"), 1234);
  EXPECT_FALSE(again.HasKey("game_count"));
  EXPECT_TRUE(again.Saves());
}

// A writable file in a read-only folder (0644 with 0555) still cannot be saved to, because SQLite
// needs to create its log next to the file.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceStoreReadOnly,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", 0444, 0755, false},
                                           ReadOnlyCase{"ReadOnlyFolder", 0644, 0555, false},
                                           ReadOnlyCase{"BothReadOnly", 0444, 0555, false},
                                           ReadOnlyCase{"ReadOnlyFilesWithALog", 0444, 0755, true},
                                           ReadOnlyCase{"AllReadOnlyWithALog", 0444, 0555, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm
