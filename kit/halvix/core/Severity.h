#pragma once
#include <cstdint>

namespace Halvix::FilteredLogger {

// The severity of a message (exactly one of Info, Warning, Error) or a filter of severities (a bit set).
enum class Severity : int32_t {
  None = 0,
  Info = 1,
  Warning = 2,
  Error = 4,
  All = 7,
};

// The filter every output and rule starts with: every bit but the sign bit, so flags added later pass too.
inline constexpr Severity DefaultSeverityFilter = static_cast<Severity>(0x7FFFFFFF);

constexpr Severity operator|(Severity a, Severity b) {
  return static_cast<Severity>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
  return static_cast<Severity>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// True when the two sets share a bit.
constexpr bool Overlaps(Severity a, Severity b) {
  return (static_cast<int32_t>(a) & static_cast<int32_t>(b)) != 0;
}

}  // namespace Halvix::FilteredLogger
