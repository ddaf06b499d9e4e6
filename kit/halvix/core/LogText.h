#pragma once
#include <concepts>
#include <source_location>
#include <string_view>

namespace Halvix {

// The text of a log call (a message or a format) with the place it was written at. Converting a string to
// it records the caller's location, which gives the message its categories without a stack walk.
struct LogText {
  template <class S>
  requires std::convertible_to<const S&, std::string_view> LogText(
      const S& s, std::source_location where = std::source_location::current())
      : text(s), site(where) {}

  std::string_view text;
  std::source_location site;
};

}  // namespace Halvix
