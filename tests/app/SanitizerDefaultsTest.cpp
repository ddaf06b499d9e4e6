// The AddressSanitizer build of the game carries its own runtime defaults (cmake/AsanDefaultOptions.cpp):
// without them the exit-time leak check can crash on a dynamically loaded library's thread-local block and
// fail a run that leaked nothing. The defaults only work when the game exports them, so this asks the
// runtime of the built game which values it ended up with.
#include <gtest/gtest.h>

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

TEST(SanitizerDefaults, TheGameKeepsThemUnderTheOptionsOfTheEnvironment) {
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

}  // namespace
