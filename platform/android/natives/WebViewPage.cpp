/*
 * Reduces a downloaded host page and its display content to two strings, the promoted name and the
 * creative's path. Parse reads each text on its own, so a broken page still yields the path and
 * broken content still yields the name. The title is found by plain text search and then passes
 * through Decode and Cap in that order, so the length limit counts decoded bytes.
 */
#include "platform/android/natives/WebViewPage.h"

#include <algorithm>
#include <cctype>

#include "platform/json/Json.h"
#include "platform/json/JsonReader.h"

namespace gm::android {

namespace {
// Only the text is lowercased, so what must already be in lower case. An empty what finds nothing.
size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
  if (what.empty() || text.size() < what.size()) return std::string_view::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < what.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[i + k])) == what[k];
    if (same) return i;
  }
  return std::string_view::npos;
}

std::string Decode(std::string_view s) {
  static const std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}};
  std::string out;
  bool space = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    size_t used = 1;
    if (c == '&')
      for (auto& [name, value] : entities)
        if (s.substr(i, name.size()) == name) {
          // The index then skips the whole entity, so text is decoded just once: "&amp;lt;"
          // becomes "&lt;" and stays that way.
          c = value;
          used = name.size();
          break;
        }
    i += used;
    if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20) {
      // The space is only remembered here and written before the next visible character, so
      // leading and trailing whitespace vanish and a run becomes one space.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Cuts at kMaxName bytes without leaving half a UTF-8 sequence.
std::string Cap(std::string s) {
  if (s.size() <= WebViewPage::kMaxName) return s;
  // s[n] is the first byte cut off. If a character spans bytes 79 to 81, s[80] is a continuation
  // byte, n drops to 79 and the whole character goes.
  size_t n = WebViewPage::kMaxName;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}
}  // namespace

std::string WebViewPage::TitleOf(std::string_view html) {
  html = html.substr(0, std::min(html.size(), kMaxPageBytes));
  size_t open = FindNoCase(html, "<title", 0);
  if (open == std::string_view::npos) return {};
  size_t start = html.find('>', open);
  if (start == std::string_view::npos) return {};
  size_t end = FindNoCase(html, "</title", start + 1);
  if (end == std::string_view::npos) return {};
  return Cap(Decode(html.substr(start + 1, end - start - 1)));
}

std::string WebViewPage::AssetPathOf(std::string_view displayContent) {
  Json json;
  std::string error;
  if (!JsonReader::Parse(displayContent, json, error) || !json.is_object()) return {};
  auto it = json.find("$asset_path_0$");
  if (it == json.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

WebViewPage WebViewPage::Parse(std::string_view html, std::string_view displayContent) {
  return WebViewPage{TitleOf(html), AssetPathOf(displayContent)};
}

}  // namespace gm::android
