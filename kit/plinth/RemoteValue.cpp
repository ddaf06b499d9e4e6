/*
 * Turns remote text into typed values and returns nullopt for text it cannot read, so a caller can
 * tell a bad value from a real 0 or false. The number parsers trim blanks, drop one leading plus
 * and then require from_chars to use up the rest, independent of the locale.
 */
#include "kit/plinth/RemoteValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace Tarnwick {

namespace {
// The result still points into the caller's text. The casts are needed because isspace is
// undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<int> RemoteValue::Parse(std::string_view text) {
  text = Trim(text);
  // from_chars does not accept a leading plus. A lone "+" becomes empty and is refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // " +12 " gives 12; "12abc" stops early and "3000000000" overflows a 32-bit int, so both give
  // nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> RemoteValue::ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> RemoteValue::ParseFloat(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars reads "inf" and "nan" without an error, so they need the separate finite test.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<bool> RemoteValue::ParseBool(std::string_view text) {
  text = Trim(text);
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

}  // namespace Tarnwick
