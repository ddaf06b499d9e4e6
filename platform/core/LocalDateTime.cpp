/*
 * Reads, checks and writes dates with a time and a UTC offset, and converts them to and from
 * system time. Both parsers move a Scanner through the text and accept a result only if Valid
 * passes; ParseStored tries the ISO form first and then the culture forms. Conversions go through
 * a day count from 1970-01-01, so all calendar arithmetic sits in DaysFromCivil and its inverse,
 * CivilFromDays.
 */
#include "platform/core/LocalDateTime.h"

#include <cctype>
#include <cstdio>

#include "platform/core/Console.h"

namespace gm {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (exact for every year the int range allows).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month formula.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and year 399 within it. An era is 400
  // years, or 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: 1 March gives 0 and 1 January gives 306. For 1970-01-01 the era is 4 and
  // doe is 135080, so the result is 584388 + 135080 - 719468 = 0.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. For day 0, doe is 135080 and yoe is 369; doy
  // is then 306 and mp 10, which lead back to 1 January 1970.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool Leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table directly.
  return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// A left-to-right reader over the text; every Read* leaves the position unchanged on failure.
struct Scanner {
  std::string_view s;
  size_t i = 0;
  bool End() const { return i >= s.size(); }
  bool Peek(char c) const { return i < s.size() && s[i] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i;
    return true;
  }
  // Between minDigits and maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int& out) {
    // Scans with j and moves i only on success, so a caller can try another form from the same
    // place. On failure out is untouched as well.
    size_t j = i;
    int v = 0;
    while (j < s.size() && j - i < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(s[j]))) {
      v = v * 10 + (s[j] - '0');
      ++j;
    }
    if (j - i < static_cast<size_t>(minDigits)) return false;
    // "123" read with a limit of two digits fails here instead of yielding 12 and leaving the 3
    // behind.
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) return false;  // too many digits
    out = v;
    i = j;
    return true;
  }
  void Spaces() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
};

std::string_view Trim(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

// "HH:MM[:SS[.fff]]"; hours of one or two digits.
bool ReadTime(Scanner& sc, LocalDateTime& v) {
  if (!sc.Number(1, 2, v.hour) || !sc.Take(':') || !sc.Number(2, 2, v.minute)) return false;
  v.second = 0;
  if (sc.Take(':')) {
    if (!sc.Number(2, 2, v.second)) return false;
    if (sc.Take('.') || sc.Take(',')) {
      // The fraction is checked for form and then dropped; nine digits at most still fit an int.
      int fraction = 0;
      if (!sc.Number(1, 9, fraction)) return false;
    }
  }
  return true;
}

// "Z", "+HH:MM", "+HHMM" or "+HH".
bool ReadOffset(Scanner& sc, LocalDateTime& v) {
  if (sc.Take('Z') || sc.Take('z')) {
    v.hasOffset = true;
    v.offsetMinutes = 0;
    return true;
  }
  int sign = sc.Take('+') ? 1 : sc.Take('-') ? -1 : 0;
  if (!sign) return false;
  int h = 0, m = 0;
  // Four digits are tried first: "+0530" reads 530 and splits into 5 and 30. "+05:30" has only two
  // digits before the colon, so this fails without moving and the next branch reads it.
  if (sc.Number(4, 4, h)) {
    m = h % 100;
    h /= 100;
  } else if (!sc.Number(2, 2, h) || (sc.Take(':') && !sc.Number(2, 2, m))) {
    return false;
  }
  // "+18:30" gets through here, but Valid rejects it because its limit is 18 hours exactly.
  if (h > 18 || m > 59) return false;
  v.hasOffset = true;
  v.offsetMinutes = sign * (h * 60 + m);
  return true;
}

std::optional<LocalDateTime> ReadIso(std::string_view text, bool allowSpace) {
  Scanner sc{text};
  LocalDateTime v;
  if (!sc.Number(4, 4, v.year) || !sc.Take('-') || !sc.Number(2, 2, v.month) || !sc.Take('-') ||
      !sc.Number(2, 2, v.day))
    return std::nullopt;
  if (!(sc.Take('T') || (allowSpace && sc.Take(' ')))) return std::nullopt;
  if (!ReadTime(sc, v)) return std::nullopt;
  // Text left after the time must be an offset, and nothing may follow that.
  if (!sc.End() && !ReadOffset(sc, v)) return std::nullopt;
  if (!sc.End() || !v.Valid()) return std::nullopt;
  return v;
}

// The culture-formatted forms: "A/B/YYYY", "D.M.YYYY" or "YYYY/MM/DD", then a time with an optional AM/PM.
std::optional<LocalDateTime> ReadCulture(std::string_view text) {
  Scanner sc{text};
  LocalDateTime v;
  int a = 0, b = 0, c = 0;
  if (!sc.Number(1, 4, a)) return std::nullopt;
  char sep = sc.Peek('/') ? '/' : sc.Peek('.') ? '.' : sc.Peek('-') ? '-' : 0;
  if (!sep) return std::nullopt;
  sc.Take(sep);
  if (!sc.Number(1, 2, b) || !sc.Take(sep) || !sc.Number(1, 4, c)) return std::nullopt;
  // "2024/3/4" is 4 March. Otherwise the last field must be the year: "3.4.2024" is 3 April,
  // "3/4/2024" is 4 March, and "13/2/2024" is 13 February because 13 cannot be a month.
  if (a >= 1000) {  // year first
    v.year = a, v.month = b, v.day = c;
  } else if (c < 1000) {
    return std::nullopt;
  } else if (sep == '.' || a > 12) {  // day first (dotted cultures, or a first field that cannot be a month)
    v.day = a, v.month = b, v.year = c;
  } else {  // the invariant and US form: month first
    v.month = a, v.day = b, v.year = c;
  }
  sc.Spaces();
  if (!sc.End()) {
    if (!ReadTime(sc, v)) return std::nullopt;
    sc.Spaces();
    if (!sc.End()) {
      std::string rest(sc.s.substr(sc.i));
      for (char& ch : rest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (rest != "AM" && rest != "PM" && rest != "A.M." && rest != "P.M.") return std::nullopt;
      if (v.hour < 1 || v.hour > 12) return std::nullopt;
      // 12 AM becomes 0 and 12 PM stays 12, while 1 PM becomes 13.
      if (rest[0] == 'A' && v.hour == 12) v.hour = 0;
      if (rest[0] == 'P' && v.hour != 12) v.hour += 12;
    }
  }
  if (!v.Valid()) return std::nullopt;
  return v;
}

}  // namespace

bool LocalDateTime::Valid() const {
  // The month is checked before DaysInMonth uses it as an index. Second 60 is accepted, which
  // leaves room for a leap second.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 60 && offsetMinutes >= -18 * 60 && offsetMinutes <= 18 * 60;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso(std::string_view text) {
  return ReadIso(text, false);
}

std::optional<LocalDateTime> LocalDateTime::ParseStored(std::string_view text, std::string_view what) {
  const std::string_view t = Trim(text);
  // A bare "2024-01-05" fails the ISO form for lack of a time and is then read by ReadCulture with
  // '-' as separator.
  if (auto v = ReadIso(t, true)) return v;
  if (auto v = ReadCulture(t)) return v;
  // The warning shows at most 64 characters, with unprintable ones replaced, so a damaged value
  // cannot flood or garble the log.
  std::string shown(t.substr(0, 64));
  for (char& ch : shown)
    if (!std::isprint(static_cast<unsigned char>(ch))) ch = '?';
  Console::Warning(std::string(what) + ": unreadable date '" + shown + "', taken as none");
  return std::nullopt;
}

std::string LocalDateTime::ToIso() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  std::string out = buf;
  // A zero offset is written as "Z" whatever hasOffset says.
  if (offsetMinutes == 0) return out + "Z";
  // The sign is written separately, so the division needs a positive value: -210 gives "-03:30".
  const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
  return out + buf;
}

LocalDateTime LocalDateTime::FromUtc(std::chrono::system_clock::time_point utc, int offset) {
  using namespace std::chrono;
  const int64_t secs = floor<seconds>(utc.time_since_epoch()).count() + int64_t(offset) * 60;
  int64_t days = secs / 86400, rem = secs % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 second becomes day -1
  // with 86399 left, which is 1969-12-31T23:59:59.
  if (rem < 0) rem += 86400, days -= 1;
  LocalDateTime v;
  CivilFromDays(days, v.year, v.month, v.day);
  v.hour = static_cast<int>(rem / 3600);
  v.minute = static_cast<int>(rem / 60 % 60);
  v.second = static_cast<int>(rem % 60);
  v.offsetMinutes = offset;
  v.hasOffset = true;
  return v;
}

std::chrono::system_clock::time_point LocalDateTime::ToUtc() const {
  // The offset is subtracted here because FromUtc adds it: 01:00 at +60 minutes is 00:00 UTC.
  const int64_t secs = DayNumber() * 86400 + SecondsOfDay() - int64_t(offsetMinutes) * 60;
  return std::chrono::system_clock::time_point(std::chrono::seconds(secs));
}

int LocalDateTime::DayOfYear() const {
  // The added 1 makes 1 January day 1.
  return static_cast<int>(DayNumber() - DaysFromCivil(year, 1, 1)) + 1;
}

int64_t LocalDateTime::DayNumber() const {
  // Uses the local date as written; the offset plays no part.
  return DaysFromCivil(year, month, day);
}

}  // namespace gm
