/*
 * Builds text from a format string with numbered placeholders such as "{0,8:N2}", writing numbers
 * in the invariant style. Format reserves space and calls AppendFormat, which copies literal text
 * and hands each valid placeholder's argument and spec to AppendValue. AppendValue chooses a
 * standard form by the spec's first letter, then tries a custom pattern, and falls back to
 * AppendPlain. The functions share no state and append to the caller's string. Malformed
 * placeholders are copied as written instead of raising an error.
 */
#include "kit/halvix/core/CompositeFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Halvix::Utility {

namespace {

// Shortest text that reads back as the same value, as the invariant culture writes it.
template <class F>
void AppendShortest(std::string& out, F v) {
  // The value keeps its own type F: 0.1f gives "0.1", while the same value widened to double would
  // give "0.10000000149011612". NaN and infinity are handled first because to_chars spells them
  // differently.
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "Infinity" : "-Infinity";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view s(buf, r.ptr - buf);
  // to_chars writes "1e-05"; the invariant culture writes "1E-05".
  for (char c : s) out += c == 'e' ? 'E' : c;
}

void AppendGrouped(std::string& out, std::string_view digits) {
  // digits: optional '-', integer part, optional fraction starting at '.'.
  size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  size_t dot = digits.find('.');
  if (dot == std::string_view::npos) dot = digits.size();
  out.append(digits.substr(0, start));
  size_t intLen = dot - start;
  for (size_t i = 0; i < intLen; ++i) {
    // A comma goes where a multiple of three digits remains: "1234567.5" has seven integer digits,
    // so commas precede indexes 1 and 4, giving "1,234,567.5".
    if (i > 0 && (intLen - i) % 3 == 0) out += ',';
    out += digits[start + i];
  }
  out.append(digits.substr(dot));
}

std::string Fixed(double v, int decimals) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0) return {};
  // snprintf returns the full length even when the text was cut, so the count is capped at what
  // buf holds.
  std::string s(buf, std::min<size_t>(n, sizeof buf - 1));
  // "-0.00" reads as "0.00" in the invariant culture.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

bool IsNumeric(FormatArg::Kind k) {
  using K = FormatArg::Kind;
  return k == K::Int || k == K::UInt || k == K::Float || k == K::Double;
}

double AsDouble(const FormatArg& a) {
  using K = FormatArg::Kind;
  switch (a.kind()) {
    case K::Int:
      return static_cast<double>(a.intValue());
    case K::UInt:
      return static_cast<double>(a.uintValue());
    case K::Float:
      return a.floatValue();
    case K::Double:
      return a.doubleValue();
    default:
      return 0;
  }
}

bool IsIntegral(const FormatArg& a) {
  return a.kind() == FormatArg::Kind::Int || a.kind() == FormatArg::Kind::UInt;
}

void AppendPlain(std::string& out, const FormatArg& a) {
  using K = FormatArg::Kind;
  char buf[32];
  switch (a.kind()) {
    case K::Null:
      // Null adds nothing, though a placeholder with a width still gets its padding.
      return;
    case K::Bool:
      out += a.boolValue() ? "True" : "False";
      return;
    case K::Int: {
      auto r = std::to_chars(buf, buf + sizeof buf, a.intValue());
      out.append(buf, r.ptr);
      return;
    }
    case K::UInt: {
      auto r = std::to_chars(buf, buf + sizeof buf, a.uintValue());
      out.append(buf, r.ptr);
      return;
    }
    case K::Float:
      AppendShortest(out, a.floatValue());
      return;
    case K::Double:
      AppendShortest(out, a.doubleValue());
      return;
    case K::Char:
      out += a.charValue();
      return;
    case K::Text:
      out += a.text();
      return;
    case K::Custom:
      a.AppendCustom(out);
      return;
  }
}

// Custom numeric pattern such as "0.00", "#,##0.#", "000".
bool AppendCustomPattern(std::string& out, double v, std::string_view pattern) {
  // Any other character means this is no pattern; nothing has been appended yet, so the caller can
  // still fall back to plain output.
  for (char c : pattern)
    if (c != '0' && c != '#' && c != '.' && c != ',') return false;
  size_t dot = pattern.find('.');
  std::string_view intPart = pattern.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  int maxDec = 0, minDec = 0;
  for (char c : frac) {
    // maxDec counts the decimal places and minDec is the position of the last '0', so "0.0#" gives
    // 2 and 1.
    if (c == '0' || c == '#') ++maxDec;
    if (c == '0') minDec = maxDec;
  }
  int minInt = 0;
  for (char c : intPart)
    if (c == '0') ++minInt;
  bool group = intPart.find(',') != std::string_view::npos;
  std::string s = Fixed(v, maxDec);
  // Trim optional decimals.
  if (maxDec > minDec) {
    size_t p = s.find('.');
    // With "#,##0.#" and 1234, Fixed gives "1234.0" and keep is 5, so the zero goes, then the bare
    // point, leaving "1234".
    size_t keep = p + 1 + minDec;
    while (s.size() > keep && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  bool neg = !s.empty() && s[0] == '-';
  std::string body = neg ? s.substr(1) : s;
  size_t p = body.find('.');
  size_t intLen = p == std::string::npos ? body.size() : p;
  // Without a '0' in the integer part a lone zero is dropped: "#.00" turns 0.5 into ".50".
  if (intLen == 1 && body[0] == '0' && minInt == 0) {
    body.erase(0, 1);
    intLen = 0;
  }
  // The sign is off while zeros are added, so -7 with "000" becomes "-007" and not "0-7".
  if (static_cast<int>(intLen) < minInt) body.insert(0, minInt - intLen, '0');
  if (neg) body.insert(0, 1, '-');
  if (group)
    AppendGrouped(out, body);
  else
    out += body;
  return true;
}

}  // namespace

void CompositeFormat::AppendValue(std::string& out, const FormatArg& arg, std::string_view spec) {
  // A spec applies to numbers only; text, bool, char, null and custom arguments print as they
  // would without one.
  if (spec.empty() || !IsNumeric(arg.kind())) {
    AppendPlain(out, arg);
    return;
  }
  char letter = spec[0];
  int precision = -1;
  if (spec.size() > 1) {
    std::string_view digits = spec.substr(1);
    int p = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), p);
    // The rest of the spec must be a whole number from 0 to 99 to count as a precision. "F100"
    // fails this, is then refused as a pattern too, and prints plainly.
    if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && p >= 0 && p <= 99)
      precision = p;
    else
      letter = 0;  // a custom pattern
  }
  double v = AsDouble(arg);
  switch (letter) {
    case 'D':
    case 'd':
      // D and X work on the integer itself, because a double holds consecutive whole numbers
      // exactly only up to 2^53. A float argument leaves the switch and prints plainly.
      if (IsIntegral(arg)) {
        char buf[32];
        bool neg = arg.kind() == FormatArg::Kind::Int && arg.intValue() < 0;
        // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, as its magnitude
        // does not fit the signed type.
        uint64_t mag = arg.kind() == FormatArg::Kind::Int
                           ? (neg ? 0 - static_cast<uint64_t>(arg.intValue()) : arg.intValue())
                           : arg.uintValue();
        auto r = std::to_chars(buf, buf + sizeof buf, mag);
        std::string_view d(buf, r.ptr - buf);
        if (neg) out += '-';
        // The precision counts digits without the sign: -42 with "D5" gives "-00042".
        if (precision > static_cast<int>(d.size())) out.append(precision - d.size(), '0');
        out += d;
        return;
      }
      break;
    case 'X':
    case 'x':
      if (IsIntegral(arg)) {
        char buf[32];
        // A negative number shows its 64-bit two's complement bits, so -1 with "X" gives sixteen
        // F's.
        uint64_t bits =
            arg.kind() == FormatArg::Kind::Int ? static_cast<uint64_t>(arg.intValue()) : arg.uintValue();
        auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
        std::string d(buf, r.ptr);
        if (letter == 'X')
          for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (precision > static_cast<int>(d.size())) out.append(precision - d.size(), '0');
        out += d;
        return;
      }
      break;
    case 'F':
    case 'f':
      out += Fixed(v, precision < 0 ? 2 : precision);
      return;
    case 'N':
    case 'n':
      AppendGrouped(out, Fixed(v, precision < 0 ? 2 : precision));
      return;
    case 'P':
    case 'p':
      // The value is a fraction: 0.1234 with "P" becomes 12.34 and prints as "12.34 %".
      AppendGrouped(out, Fixed(v * 100.0, precision < 0 ? 2 : precision));
      out += " %";
      return;
    case 'E':
    case 'e': {
      // Room for a sign, 99 decimals and the exponent; a longer text would be cut, never read past the end.
      char buf[128];
      int n =
          std::snprintf(buf, sizeof buf, letter == 'E' ? "%.*E" : "%.*e", precision < 0 ? 6 : precision, v);
      std::string s(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
      // Three exponent digits, as the invariant culture writes them.
      size_t e = s.find_first_of("eE");
      if (e != std::string::npos && e + 2 < s.size()) {
        // e + 2 steps over the letter and the sign: 1234.5 with "E2" starts as "1.23E+03" and ends
        // as "1.23E+003".
        std::string exp = s.substr(e + 2);
        while (exp.size() < 3) exp.insert(0, 1, '0');
        s = s.substr(0, e + 2) + exp;
      }
      out += s;
      return;
    }
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      AppendPlain(out, arg);
      return;
    default:
      // Patterns such as "0.00" arrive with letter 0, while "000" arrives with letter '0' because
      // "00" reads as a precision; both land here.
      if (AppendCustomPattern(out, v, spec)) return;
      break;
  }
  AppendPlain(out, arg);
}

void CompositeFormat::AppendFormat(std::string& out, std::string_view format,
                                   std::span<const FormatArg> args) {
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      out += '}';
      // A doubled brace gives one, and a single '}' outside a placeholder is kept as it is.
      i += (i + 1 < n && format[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) {
      // No closing brace follows, so the rest is literal text.
      out.append(format.substr(i));
      return;
    }
    std::string_view body = format.substr(i + 1, close - i - 1);
    std::string_view spec;
    // The spec is split off before the width, so the comma in "{0:#,##0}" stays in the pattern.
    if (size_t colon = body.find(':'); colon != std::string_view::npos) {
      spec = body.substr(colon + 1);
      body = body.substr(0, colon);
    }
    int width = 0;
    if (size_t comma = body.find(','); comma != std::string_view::npos) {
      std::string_view w = body.substr(comma + 1);
      while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
      auto r = std::from_chars(w.data(), w.data() + w.size(), width);
      // INT32_MIN marks a width that did not parse. It makes ok false below, so std::abs never
      // sees a value it cannot negate.
      if (r.ec != std::errc() || r.ptr != w.data() + w.size()) width = INT32_MIN;
      body = body.substr(0, comma);
    }
    while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    size_t index = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), index);
    // The index must fill the whole body and name an existing argument. With two arguments "{5}"
    // is copied as "{5}", and so is "{ 0}", as from_chars skips no leading space.
    bool ok = !body.empty() && r.ec == std::errc() && r.ptr == body.data() + body.size() &&
              index < args.size() && width != INT32_MIN;
    if (!ok) {
      out.append(format.substr(i, close - i + 1));
      i = close + 1;
      continue;
    }
    if (width == 0) {
      AppendValue(out, args[index], spec);
    } else {
      std::string value;
      AppendValue(value, args[index], spec);
      // A positive width pads on the left and a negative one on the right: 42 gives "    42" for 6
      // and "42    " for -6. The width is a minimum counted in bytes, so longer text is not cut.
      size_t w = static_cast<size_t>(std::abs(width));
      if (width > 0 && value.size() < w) out.append(w - value.size(), ' ');
      out += value;
      if (width < 0 && value.size() < w) out.append(w - value.size(), ' ');
    }
    i = close + 1;
  }
}

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  // Sixteen bytes per argument is only an estimate; the string still grows when more is needed.
  out.reserve(format.size() + 16 * args.size());
  AppendFormat(out, format, args);
  return out;
}

}  // namespace Halvix::Utility
