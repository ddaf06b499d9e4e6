#include "platform/ui/NumberFormat.h"

namespace gm {

std::string NumberFormat::Grouped(int64_t value, char separator) {
  bool negative = value < 0;
  // Work on the unsigned magnitude so the smallest value does not overflow.
  uint64_t m = negative ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
  std::string digits = std::to_string(m);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(separator);
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

}  // namespace gm
