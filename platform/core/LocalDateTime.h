#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace gm {

// A calendar date and time of day on a local clock, with the zone's offset from UTC. Stored dates are
// written in ISO 8601 ("2026-12-24T23:59:50+05:30"); reading also accepts the older culture-formatted forms
// ("12/24/2026 23:59:50", "12/24/2026 11:59:50 PM", "24.12.2026 23:59:50", "2026/12/24 23:59:50"), so a
// value written before a change of locale or format still reads as the same day.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;   // local time = UTC + offset
  bool hasOffset = false;  // false when the text named no zone (the older forms)

  // Strict ISO 8601 "YYYY-MM-DDTHH:MM:SS" with an optional "Z" or "+HH:MM"/"-HH:MM" (the --now flag).
  static std::optional<LocalDateTime> ParseIso(std::string_view text);
  // ISO or any older form above; a value that is none of them (or names an impossible date) gives nullopt
  // and a log line naming what (the key) could not be read. Never throws.
  static std::optional<LocalDateTime> ParseStored(std::string_view text, std::string_view what);
  // "2026-12-24T23:59:50+05:30" ("Z" for offset 0).
  std::string ToIso() const;

  static LocalDateTime FromUtc(std::chrono::system_clock::time_point utc, int offsetMinutes);
  std::chrono::system_clock::time_point ToUtc() const;

  int DayOfYear() const;  // 1..366
  // Days since 1970-01-01 of this calendar date (the local date, whatever the offset).
  int64_t DayNumber() const;
  int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
  bool SameDate(const LocalDateTime& o) const { return year == o.year && month == o.month && day == o.day; }
  bool Valid() const;
};

}  // namespace gm
