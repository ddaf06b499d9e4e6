/*
 * Cuts text by searching for the separator again and again, each time from just after the last
 * match. The pieces are copies, so they may outlive the text.
 */
#include "kit/halvix/core/StringExtensions.h"

namespace PlinthExtension {

std::vector<std::string> StringExtensions::SplitWithoutEmpty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= text.size();) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) at = text.size();
    // An empty piece has at equal to start: "a,,b" gives "a" and "b", the gap at index 2 being
    // skipped.
    if (at > start) pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

std::vector<std::string> StringExtensions::Split(std::string_view text, std::string_view separator) {
  // An empty separator would match at start without moving it forward, and the loop below would
  // not end.
  if (separator.empty()) return {std::string(text)};
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::vector<std::string> StringExtensions::Split(std::string_view text, char separator, size_t count) {
  std::vector<std::string> pieces;
  if (count == 0) return pieces;
  size_t start = 0;
  // One place is kept for the rest: with count 2, "a,b,c" gives "a" and "b,c".
  while (pieces.size() + 1 < count) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace PlinthExtension
