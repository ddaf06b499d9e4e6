/*
 * Defines unit strings; LEVEL, HP and KW carry their own space for joining to text.
 */
#pragma once

namespace Gearmend {

struct Units {
  static constexpr const char* None = "";
  static constexpr const char* Level = "LEVEL ";
  static constexpr const char* X = "X";
  static constexpr const char* Percent = "%";
  static constexpr const char* HP = " HP";
  static constexpr const char* KW = " KW";
};

}  // namespace Gearmend
