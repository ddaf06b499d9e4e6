/*
 * Numbers the ad units explicitly and maps each one to its text for logs and messages.
 */
#pragma once
#include <cstdint>
#include <string_view>

namespace Halvix::CrossPromo {

enum class AdUnit : int32_t { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

// "EmbeddedSquare", "Banner", ...; "Unknown" outside the enumeration.
constexpr std::string_view AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::EmbeddedSquare:
      return "EmbeddedSquare";
    case AdUnit::Banner:
      return "Banner";
    case AdUnit::Interstitial:
      return "Interstitial";
    case AdUnit::Rewarded:
      return "Rewarded";
  }
  // Reached when an integer cast to AdUnit matches no case, for example 4.
  return "Unknown";
}

}  // namespace Halvix::CrossPromo
