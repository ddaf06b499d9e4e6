#pragma once
#include <array>
#include <cstdint>

#include "kit/halvix/privacy/ConsentType.h"

namespace Halvix::Privacy {

// The order in which views are asked: the advertising identifier comes last, after Over16YearsOld.
class ConsentPriority {
 public:
  static constexpr std::array<ConsentType, 5> Order{ConsentType::PrivacyPolicy, ConsentType::Analytics,
                                                    ConsentType::Profiling, ConsentType::Over16YearsOld,
                                                    ConsentType::AdvertisingIdentifier};
  // The position of the first entry the mask contains; INT32_MAX for a mask with none of them.
  static constexpr int32_t IndexOf(ConsentType mask) {
    for (size_t i = 0; i < Order.size(); ++i)
      if (HasAny(mask, Order[i])) return static_cast<int32_t>(i);
    return INT32_MAX;
  }
};

}  // namespace Halvix::Privacy
