#include "platform/net/HttpUrl.h"

#include <gtest/gtest.h>

namespace gm {
namespace {

// Scheme, user, host and port are kept, while path, query and fragment all go. The new path may
// come with or without its leading slash: "api/queue" and "/api/event" both end up with exactly
// one.
TEST(HttpUrlTest, PathReplacedQueryAndFragmentDropped) {
  struct Case {
    const char* url;
    const char* path;
    const char* expected;  // null: refused
  } cases[] = {
      {"https://quoll.example/v1/base?x=1#top", "api/queue", "https://quoll.example/api/queue"},
      {"http://127.0.0.1:8080", "/api/event", "http://127.0.0.1:8080/api/event"},
      {"https://user@host.example:8443/a/b/", "api/queue", "https://user@host.example:8443/api/queue"},
      {"ftp://host.example/x", "api/queue", nullptr},
      {"not a url", "api/queue", nullptr},
      {"", "api/queue", nullptr},
  };
  for (const auto& c : cases) {
    auto got = HttpUrl::WithPath(c.url, c.path);
    if (!c.expected)
      EXPECT_FALSE(got) << c.url << " -> " << got.value_or("");
    else
      EXPECT_EQ(got.value_or("<none>"), c.expected) << c.url;
  }
}

// The rows cover a path from the root, a sibling ("next" replaces "a" in /click/a), a reference
// that borrows only the scheme, and full URLs, which ignore the base even when their scheme is not
// http.
TEST(HttpUrlTest, ReferencesResolveAgainstTheBase) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  } cases[] = {
      {"http://127.0.0.1:9/click/a?x=1", "/store/details?id=b", "http://127.0.0.1:9/store/details?id=b"},
      {"http://127.0.0.1:9/click/a", "next?id=b", "http://127.0.0.1:9/click/next?id=b"},
      {"https://t.example/c", "//play.google.com/store/apps/details?id=c",
       "https://play.google.com/store/apps/details?id=c"},
      {"https://t.example/c", "https://other.example/p", "https://other.example/p"},
      {"https://t.example/c", "market://details?id=d", "market://details?id=d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpUrl::Resolve(c.base, c.reference).value_or("<none>"), c.expected) << c.reference;
  // A base without scheme and host gives nothing to resolve against, and an empty reference is
  // refused instead of returning the base.
  EXPECT_FALSE(HttpUrl::Resolve("relative/base", "x"));
  EXPECT_FALSE(HttpUrl::Resolve("https://t.example/c", ""));
}

TEST(HttpUrlTest, HostQueryAndSchemeOfParsedUrls) {
  EXPECT_EQ(HttpUrl::Host("https://PLAY.Google.com/store?id=a"), "play.google.com");
  // The host ends at the first slash, so a familiar name in the path does not count.
  EXPECT_EQ(HttpUrl::Host("https://evil.example/play.google.com"), "evil.example");
  EXPECT_EQ(HttpUrl::Host("https://play.google.com.evil.example/"), "play.google.com.evil.example");
  EXPECT_EQ(HttpUrl::Host("nonsense"), "");
  // The question mark is part of the result and the fragment is not.
  EXPECT_EQ(HttpUrl::Query("https://h.example/p?id=a&r=b#f"), "?id=a&r=b");
  EXPECT_EQ(HttpUrl::Query("https://h.example/p"), "");
  // A market URL parses and gives a lowercase scheme, yet IsAllowed rejects it below: being
  // readable and being fetchable are separate questions.
  EXPECT_EQ(HttpUrl::Scheme("MARKET://details?id=a"), "market");
  EXPECT_EQ(HttpUrl::Scheme("javascript:alert(1)"), "");
  EXPECT_TRUE(HttpUrl::IsAllowed("https://h.example/"));
  EXPECT_FALSE(HttpUrl::IsAllowed("market://details?id=a"));
}

// A match must start at a label boundary: "notplay.google.com" ends with the wanted text but has
// no dot before it, while "eu.play.google.com" does. The parent "google.com" is not under its own
// subdomain.
TEST(HttpUrlTest, HostMatchesExactlyOrAsSubdomain) {
  struct Case {
    const char* host;
    bool expected;
  } cases[] = {
      {"play.google.com", true},     {"PLAY.GOOGLE.COM", true},
      {"eu.play.google.com", true},  {"play.google.com.evil.example", false},
      {"notplay.google.com", false}, {"evilplay.google.com", false},
      {"google.com", false},         {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpUrl::HostIsOrUnder(c.host, "play.google.com"), c.expected) << c.host;
}

}  // namespace
}  // namespace gm
