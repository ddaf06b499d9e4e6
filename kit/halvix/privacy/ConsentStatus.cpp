/*
 * Turns statuses into text and integers into statuses, accepting values out of range both ways: a
 * status holding 7 prints "7", the integer 7 reads as Unknown.
 */
#include "kit/halvix/privacy/ConsentStatus.h"

namespace Halvix::Privacy {

std::string ToString(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::Granted:
      return "Granted";
    case ConsentStatus::Denied:
      return "Denied";
  }
  return std::to_string(static_cast<int32_t>(status));
}

ConsentStatus ConsentStatusFromInt(int64_t value) {
  return value == 1 ? ConsentStatus::Granted : value == 2 ? ConsentStatus::Denied : ConsentStatus::Unknown;
}

}  // namespace Halvix::Privacy
