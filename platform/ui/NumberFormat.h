#pragma once
#include <cstdint>
#include <string>

namespace gm {

// Numbers as labels show them.
class NumberFormat {
 public:
  // Digits in groups of three with a separator, no decimals ("12,345").
  static std::string Grouped(int64_t value, char separator = ',');
};

}  // namespace gm
