#pragma once

namespace Gearmend {

struct StringFormats {
  // Whole number with thousands separators.
  static constexpr const char* N0 = "N0";
  // At least two digits.
  static constexpr const char* D2 = "00";
};

}  // namespace Gearmend
