/*
 * Holds the build's version, number and date, and parses the date text on request. The constructor
 * fills the fields through UpdateBuildInfo, so a new node starts with the recorded build values.
 * The BuildInfo accessors fetch the node from Config on each call and return one of its values.
 */
#include "kit/halvix/core/BuildInfoConfigNode.h"

#include <charconv>

#include "kit/halvix/core/Config.h"

namespace Halvix {

namespace {
bool Number(std::string_view s, int& out) {
  if (s.empty()) return false;
  // from_chars would accept a leading '-', so "-5" is turned away here and a parsed part cannot be
  // negative.
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc();
}
}  // namespace

BuildInfoConfigNode::BuildInfoConfigNode() {
  UpdateBuildInfo(BuildInfoData::ProductName, BuildInfoData::Version, BuildInfoData::Number,
                  BuildInfoData::Date, BuildInfoData::DateTime);
}

std::optional<std::chrono::sys_seconds> BuildInfoConfigNode::ParseDateTime(const std::string& text) {
  // "yyyy-MM-dd" with an optional " HH:mm:ss" (or 'T' between them).
  const std::string_view s(text);
  // The length is settled first, which keeps the fixed indexes and substr calls below in range.
  if (s.size() != 10 && s.size() != 19) return std::nullopt;
  if (s[4] != '-' || s[7] != '-') return std::nullopt;
  int y, mo, d, h = 0, mi = 0, se = 0;
  if (!Number(s.substr(0, 4), y) || !Number(s.substr(5, 2), mo) || !Number(s.substr(8, 2), d))
    return std::nullopt;
  if (s.size() == 19) {
    if ((s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':') return std::nullopt;
    if (!Number(s.substr(11, 2), h) || !Number(s.substr(14, 2), mi) || !Number(s.substr(17, 2), se))
      return std::nullopt;
    if (h > 23 || mi > 59 || se > 59) return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                         std::chrono::day(static_cast<unsigned>(d))};
  // ok() rejects dates the calendar lacks, such as "2023-02-30" or a month of 13.
  if (!date.ok()) return std::nullopt;
  // The text carries no zone, so it is taken as UTC; a date alone means midnight.
  return std::chrono::sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) +
         std::chrono::seconds(se);
}

std::optional<std::chrono::sys_seconds> BuildInfoConfigNode::DateTime() const {
  return ParseDateTime(dateTimeText);
}

void BuildInfoConfigNode::UpdateBuildInfo(const std::string& productName, const std::string& buildVersion,
                                          int32_t buildNumber, const std::string& buildDate,
                                          const std::string& buildDateTime) {
  version = buildVersion;
  build = buildNumber;
  dateTimeText = buildDateTime;
  // Composed only here: "Demo", "1.2", 34 and "2024-05-01" give "Demo (1.2 build:34
  // (2024-05-01))". Setting version or build directly leaves this text as it was.
  infoString =
      productName + " (" + buildVersion + " build:" + std::to_string(buildNumber) + " (" + buildDate + "))";
}

std::shared_ptr<BuildInfoConfigNode> BuildInfo::ConfigNode() {
  return Config::GetConfigNode<BuildInfoConfigNode>();
}
std::string BuildInfo::BuildVersion() {
  return ConfigNode()->version;
}
int32_t BuildInfo::BuildNumber() {
  return ConfigNode()->build;
}
std::optional<std::chrono::sys_seconds> BuildInfo::BuildDateTime() {
  return ConfigNode()->DateTime();
}
std::string BuildInfo::InfoString() {
  return ConfigNode()->infoString;
}

}  // namespace Halvix
