/*
 * Runs tables of paths through two checks: joining a relative path below a base, and asking
 * whether one path lies within another. Join refuses a path that climbs out at any point, while
 * IsInside judges just the place where the path ends. The join test uses both, since an accepted
 * result must also count as inside its base.
 */
#include "platform/files/SafePath.h"

#include <gtest/gtest.h>

#include <string>

namespace gm {
namespace {

namespace fs = std::filesystem;

struct JoinCase {
  // A std::string keeps the length of inputs with zero bytes, which a plain pointer would cut
  // short.
  std::string input;
  const char* expected;  // relative to base; nullptr when refused
};

class SafePathJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(SafePathJoin, AcceptsOnlyPathsThatStayInsideBase) {
  const JoinCase& c = GetParam();
  // Each input meets an absolute base with a space, a relative one and one with a trailing slash.
  for (const fs::path& base : {fs::path("/srv/game data"), fs::path("cache/dl"), fs::path("/srv/x/")}) {
    auto joined = SafePath::Join(base, c.input);
    if (c.expected == nullptr) {
      // The message is evaluated only when the check fails, and then joined does hold a value to
      // print.
      EXPECT_FALSE(joined.has_value()) << "base " << base << " input '" << c.input << "' gave " << *joined;
      continue;
    }
    ASSERT_TRUE(joined.has_value()) << "base " << base << " input '" << c.input << "'";
    // Base "/srv/x/" with input "a/../b" must give "/srv/x/b".
    EXPECT_EQ(*joined, base.lexically_normal() / c.expected) << "input '" << c.input << "'";
    EXPECT_TRUE(SafePath::IsInside(base, *joined));
    // IsInside accepts the base itself, so a join that named only the base needs this separate
    // check.
    EXPECT_NE(joined->lexically_normal(), base.lexically_normal());
  }
}

// With base "cache/dl", "a/../../dl/b" ends at "cache/dl/b" but passes through "cache" on the way,
// so it is refused. "a:b" is refused because one letter before a colon reads as a drive, while
// "ab:c" is an ordinary name. Inputs with zero bytes give their length explicitly, or the literal
// would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Table, SafePathJoin,
    ::testing::Values(
        // accepted
        JoinCase{"a", "a"}, JoinCase{"cars/red/body.json", "cars/red/body.json"}, JoinCase{"a/../b", "b"},
        JoinCase{"./a", "a"}, JoinCase{"a//b", "a/b"}, JoinCase{"a/./b/", "a/b"},
        JoinCase{"a/b/../../c", "c"}, JoinCase{"..a", "..a"}, JoinCase{"a..", "a.."}, JoinCase{"...", "..."},
        JoinCase{"x/.../y", "x/.../y"}, JoinCase{"name with space.txt", "name with space.txt"},
        JoinCase{"ünï/çø.txt", "ünï/çø.txt"}, JoinCase{"ab:c", "ab:c"},
        // refused: nothing named, or the base itself
        JoinCase{"", nullptr}, JoinCase{".", nullptr}, JoinCase{"./", nullptr}, JoinCase{"a/..", nullptr},
        JoinCase{"a/b/../..", nullptr},
        // refused: absolute
        JoinCase{"/etc/passwd", nullptr}, JoinCase{"//srv/x", nullptr}, JoinCase{"/", nullptr},
        JoinCase{"\\windows", nullptr}, JoinCase{"C:\\Windows", nullptr}, JoinCase{"c:x", nullptr},
        JoinCase{"Z:/x", nullptr}, JoinCase{"a:b", nullptr},
        // refused: climbing out, even when it comes back in
        JoinCase{"..", nullptr}, JoinCase{"../", nullptr}, JoinCase{"../a", nullptr},
        JoinCase{"a/../../b", nullptr}, JoinCase{"a/b/../../../c", nullptr}, JoinCase{"./../a", nullptr},
        JoinCase{"a/../../dl/b", nullptr}, JoinCase{"a//../..", nullptr},
        // refused: the other system's separator, NUL bytes
        JoinCase{"a\\..\\..\\b", nullptr}, JoinCase{"a\\b", nullptr},
        JoinCase{std::string("a\0b", 3), nullptr}, JoinCase{std::string("a\0", 2), nullptr},
        JoinCase{std::string("\0", 1), nullptr}));

struct InsideCase {
  const char* base;
  const char* candidate;
  bool inside;
};

// A plain text prefix test would wrongly put "/a/bc" inside "/a/b". Normalising comes first:
// "a/b/../../.." reduces to "..", which is outside "a/b" although its text starts with it.
TEST(SafePath, IsInsideComparesWholeComponentsAfterNormalising) {
  const InsideCase cases[] = {
      {"/a/b", "/a/b", true},
      {"/a/b", "/a/b/c", true},
      {"/a/b/", "/a/b/c", true},
      {"/a/b", "/a/b/", true},
      {"/a/b", "/a/b/c/../d", true},
      {"/a/./b", "/a/b/c", true},
      {"/a/b", "/a/bc", false},
      {"/a/b", "/a", false},
      {"/a/b", "/", false},
      {"/a/b", "/a/b/../c", false},
      // Only the final place counts here; Join is the one that refuses a detour outside.
      {"/a/b", "/a/b/c/../../../a/b/x/..", true},
      {"/a/b", "/x/a/b", false},
      {"a", "a/b", true},
      {"a", "ab", false},
      {".", "x", true},
      {".", "../x", false},
      {"a/b", "a/b/../../..", false},
      {"../a", "../a/b", true},
      {"../a", "../b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafePath::IsInside(c.base, c.candidate), c.inside) << c.base << " vs " << c.candidate;
  }
}

// A relative side is resolved against the working directory: in "/w", "sub" stands for "/w/sub",
// which holds "/w/sub/x" but not "/w/other".
TEST(SafePath, IsInsideMixesRelativeAndAbsoluteThroughTheWorkingDirectory) {
  const fs::path cwd = fs::current_path();
  EXPECT_TRUE(SafePath::IsInside(cwd, "sub/x"));
  EXPECT_FALSE(SafePath::IsInside(cwd, "../x"));
  EXPECT_TRUE(SafePath::IsInside("sub", cwd / "sub" / "x"));
  EXPECT_FALSE(SafePath::IsInside("sub", cwd / "other"));
}

}  // namespace
}  // namespace gm
