#include "platform/net/HttpUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace gm {

std::string HttpUrl::Scheme(std::string_view url) {
  std::string text(url);
  if (text.empty() || text.find('\0') != std::string::npos) return {};
  CURLU* parsed = curl_url();
  if (!parsed) return {};
  std::string scheme;
  // Without CURLU_GUESS_SCHEME or a default scheme, a URL without "scheme://" is refused here.
  if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) {
      scheme = part;
      curl_free(part);
    }
  }
  curl_url_cleanup(parsed);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool HttpUrl::IsAllowed(std::string_view url) {
  std::string scheme = Scheme(url);
  return scheme == "http" || scheme == "https";
}

}  // namespace gm
