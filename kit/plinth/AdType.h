#pragma once
#include <cstdint>

namespace Tarnwick {

// The kinds of ads the kit reports, by name.
enum class AdType : int32_t { interstitial = 0, rewarded = 1, banner = 2 };

inline const char* ToString(AdType type) {
  switch (type) {
    case AdType::interstitial:
      return "interstitial";
    case AdType::rewarded:
      return "rewarded";
    case AdType::banner:
      return "banner";
  }
  return "unknown";
}

}  // namespace Tarnwick
