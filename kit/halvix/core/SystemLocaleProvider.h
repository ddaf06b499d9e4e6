#pragma once
#include <string>

namespace Halvix {

// A culture by name: "de-DE", "fr", or "" for the invariant culture.
struct CultureInfo {
  std::string Name;
  // Lower case; "iv" for the invariant culture.
  std::string TwoLetterISOLanguageName() const;
};

// A region by its two-letter code (upper case); "IV" stands for the invariant region.
struct RegionInfo {
  std::string TwoLetterISORegionName = "IV";
};

// The device's language and region as the platform reports them. Until Initialize the culture is the
// invariant one and the region the runtime's current one.
class SystemLocaleProvider {
 public:
  static void Initialize();
  static bool IsInitialized();
  static const CultureInfo& Culture();
  static const RegionInfo& Region();
  // The runtime's own culture and region: this process never changes its C locale, so the invariant ones.
  static CultureInfo CurrentCulture() { return CultureInfo{}; }
  static RegionInfo CurrentRegion() { return RegionInfo{}; }
};

}  // namespace Halvix
