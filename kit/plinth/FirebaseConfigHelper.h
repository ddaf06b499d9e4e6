#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarnwick {

// Reads remote values with the caller's default, and the value formats of the remote keys: booleans
// "true"/"false" in any letter case, numbers in the invariant form (decimal point "."), whatever the process
// locale. A value that does not parse leaves the default.
class FirebaseConfigHelper {
 public:
  // False (value untouched) until something was fetched, and for an absent or empty value.
  static bool TryGetValueForKey(const std::string& configKey, std::string& currentValue);
  static std::string GetValueForKey(const std::string& key);

  static bool ParseBool(std::string_view text, bool fallback);
  static double ParseNumber(std::string_view text, double fallback);
  static int64_t ParseInteger(std::string_view text, int64_t fallback);
};

}  // namespace Tarnwick
