/*
 * Converts body styles to names and back through one table indexed by the enum's value, so both
 * must keep the same order.
 */
#include "content/BodyStyle.h"

#include <array>

namespace gm::content {

namespace {
constexpr std::array<std::string_view, kBodyStyleCount> kNames = {"coupe",  "sedan", "hatchback",
                                                                  "pickup", "van",   "roadster"};
}

std::string_view BodyStyleName(BodyStyle style) {
  int i = static_cast<int>(style);
  return i >= 0 && i < kBodyStyleCount ? kNames[static_cast<size_t>(i)] : std::string_view("coupe");
}

// Matches exactly, including case; on an unknown name out keeps its value.
bool ParseBodyStyle(std::string_view name, BodyStyle& out) {
  for (int i = 0; i < kBodyStyleCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) {
      out = static_cast<BodyStyle>(i);
      return true;
    }
  return false;
}

}  // namespace gm::content
