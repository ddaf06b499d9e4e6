/*
 * Answers questions about URLs and edits them through libcurl's URL parser. Apart from
 * HostIsOrUnder, which compares plain strings, the functions parse their text anew on each call
 * into a handle freed on return, so they share no state. Parser failures do not surface as error
 * codes: they come back as an empty string, false or nullopt.
 */
#include "platform/net/HttpUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace gm {

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Without CURLU_GUESS_SCHEME or a default scheme, a URL without "scheme://" is refused here.
Url Parse(std::string_view url, unsigned flags = 0) {
  std::string text(url);
  // A NUL would end the text early at c_str, so only a part of it would be parsed.
  if (text.empty() || text.find('\0') != std::string::npos) return nullptr;
  Url parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK) return nullptr;
  return parsed;
}

std::optional<std::string> Part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* part = nullptr;
  if (curl_url_get(url, which, &part, flags) != CURLUE_OK || !part) return std::nullopt;
  std::string out = part;
  // curl_url_get allocates the text, which must go back through curl_free once copied.
  curl_free(part);
  return out;
}

}  // namespace

std::string HttpUrl::Scheme(std::string_view url) {
  // The flag lets schemes that libcurl does not support parse too, so a caller can name the scheme
  // it refuses.
  Url parsed = Parse(url, CURLU_NON_SUPPORT_SCHEME);
  return parsed ? Lower(Part(parsed.get(), CURLUPART_SCHEME).value_or("")) : std::string();
}

bool HttpUrl::IsAllowed(std::string_view url) {
  std::string scheme = Scheme(url);
  return scheme == "http" || scheme == "https";
}

std::string HttpUrl::Host(std::string_view url) {
  Url parsed = Parse(url, CURLU_NON_SUPPORT_SCHEME);
  return parsed ? Lower(Part(parsed.get(), CURLUPART_HOST).value_or("")) : std::string();
}

std::string HttpUrl::Query(std::string_view url) {
  Url parsed = Parse(url, CURLU_NON_SUPPORT_SCHEME);
  if (!parsed) return {};
  auto query = Part(parsed.get(), CURLUPART_QUERY);
  return query && !query->empty() ? "?" + *query : std::string();
}

std::optional<std::string> HttpUrl::WithPath(std::string_view url, std::string_view path) {
  if (!IsAllowed(url)) return std::nullopt;
  Url parsed = Parse(url);
  if (!parsed) return std::nullopt;
  std::string p(path);
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
  // Setting a part to null clears it: path "a/b" gets its slash and replaces "/x?q=1#f", leaving
  // "/a/b".
  if (curl_url_set(parsed.get(), CURLUPART_PATH, p.c_str(), 0) != CURLUE_OK ||
      curl_url_set(parsed.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
      curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
    return std::nullopt;
  return Part(parsed.get(), CURLUPART_URL);
}

std::optional<std::string> HttpUrl::Resolve(std::string_view base, std::string_view reference) {
  Url parsed = Parse(base, CURLU_NON_SUPPORT_SCHEME);
  std::string ref(reference);
  if (!parsed || ref.empty() || ref.find('\0') != std::string::npos) return std::nullopt;
  // An absolute reference is kept as written (the parser would add a '/' after a bare host).
  if (!Scheme(ref).empty()) return ref;
  // Setting a URL on a handle that holds one resolves it as a reference against the held one.
  if (curl_url_set(parsed.get(), CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  // For a base path "/a/b", the reference "c" gives "/a/c" and "/c" gives "/c", with scheme and
  // host kept.
  return Part(parsed.get(), CURLUPART_URL);
}

bool HttpUrl::HostIsOrUnder(std::string_view host, std::string_view domain) {
  const std::string h = Lower(std::string(host)), d = Lower(std::string(domain));
  if (h.empty() || d.empty()) return false;
  if (h == d) return true;
  // The character before the suffix must be a dot: for domain "host", "img.host" has '.' at index
  // 8 - 4 - 1 = 3 and matches, while "myhost" has 'y' at index 1 and does not.
  return h.size() > d.size() && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
         h[h.size() - d.size() - 1] == '.';
}

}  // namespace gm
