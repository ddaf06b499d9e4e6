// The exit-time leak check of the AddressSanitizer build. The game carries its own runtime defaults
// (cmake/AsanDefaultOptions.cpp): without them the check can crash on a dynamically loaded library's
// thread-local block and fail a run that leaked nothing; they only work when the game exports them, so the
// runtime of the built game is asked which values it ended up with. And the game ends every thread, the
// GL driver's included, before the check suspends the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/GearmendProcess.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The value the runtime's flag listing gives for `flag`, or "" when the flag is not listed.
std::string CurrentValue(const std::string& listing, const std::string& flag) {
  const std::string name = "\t" + flag + "\n";
  size_t at = listing.find(name);
  if (at == std::string::npos) return "";
  const std::string mark = "(Current Value: ";
  size_t value = listing.find(mark, at);
  size_t end = value == std::string::npos ? value : listing.find(')', value);
  if (end == std::string::npos || listing.find('\n', at + name.size()) < value) return "";
  return listing.substr(value + mark.size(), end - value - mark.size());
}

TEST(LeakCheckAtExit, TheGameKeepsItsSanitizerDefaultsUnderTheOptionsOfTheEnvironment) {
  if (!kAddressSanitizer) GTEST_SKIP() << "only the AddressSanitizer build carries them";
  // help=1 lists every flag with the value the runtime ended up with; detect_leaks=0 differs from its
  // default.
  auto r = gm::testing::RunShell("ASAN_OPTIONS=detect_leaks=0:help=1 " + std::string(GM_BIN_DIR) +
                                 "/gearmend --version");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(CurrentValue(r.output, "intercept_tls_get_addr"), "false") << r.output;
  // What the environment names still wins.
  EXPECT_EQ(CurrentValue(r.output, "detect_leaks"), "false") << r.output;
}

TEST(LeakCheckAtExit, OnlyTheMainThreadIsLeftWhenItRuns) {
  if (!kAddressSanitizer) GTEST_SKIP() << "the leak check runs in the AddressSanitizer build only";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gm-exit-threads-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A drawn frame (the screenshot) starts the software driver and its threads; log_threads lists every thread
  // the check goes through.
  auto r = gm::testing::RunShell("LSAN_OPTIONS=suppressions=" GM_SOURCE_DIR
                                 "/tests/lsan.supp:verbosity=1:log_threads=1 " +
                                 std::string(GM_BIN_DIR) + "/gearmend --headless --frames 3 --data-dir " +
                                 (dir / "data").string() + " --screenshot " + (dir / "shot.png").string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "shot.png")) << r.output;
  size_t threads = 0;
  for (size_t at = r.output.find("Processing thread"); at != std::string::npos;
       at = r.output.find("Processing thread", at + 1))
    ++threads;
  EXPECT_EQ(threads, 1u) << r.output;
  fs::remove_all(dir);
}

}  // namespace
