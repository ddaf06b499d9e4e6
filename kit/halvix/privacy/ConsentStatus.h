#pragma once
#include <cstdint>
#include <string>

namespace Halvix::Privacy {

enum class ConsentStatus : int32_t { Unknown = 0, Granted = 1, Denied = 2 };

// "Unknown", "Granted", "Denied"; any other value as its number.
std::string ToString(ConsentStatus status);
// The status an integer stands for; anything outside 0 to 2 (a damaged or foreign value) reads as Unknown.
ConsentStatus ConsentStatusFromInt(int64_t value);

}  // namespace Halvix::Privacy
