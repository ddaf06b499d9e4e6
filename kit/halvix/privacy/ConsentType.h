#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace Halvix::Privacy {

// The kinds of consent, as bit flags; a mask combines them.
enum class ConsentType : int32_t {
  None = 0,
  PrivacyPolicy = 1,
  Analytics = 2,
  Profiling = 4,
  AdvertisingIdentifier = 8,
  Over16YearsOld = 16,
  All = 31,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
  return static_cast<ConsentType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
  return static_cast<ConsentType>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) {
  return static_cast<ConsentType>(~static_cast<int32_t>(a));
}
constexpr ConsentType& operator|=(ConsentType& a, ConsentType b) {
  return a = a | b;
}
// Whether mask shares any type with types.
constexpr bool HasAny(ConsentType mask, ConsentType types) {
  return (mask & types) != ConsentType::None;
}
// Whether every type of types is in mask.
constexpr bool HasAll(ConsentType mask, ConsentType types) {
  return (mask & types) == types;
}

// The five single types in ascending value order.
inline constexpr std::array<ConsentType, 5> ConsentTypeValues{
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

constexpr bool IsSingleType(ConsentType t) {
  for (ConsentType v : ConsentTypeValues)
    if (v == t) return true;
  return false;
}

// A defined name ("All", "Analytics"); a combination as its members in ascending order joined by ", "
// ("PrivacyPolicy, Analytics"); bits outside every type as the number.
std::string ToString(ConsentType type);

}  // namespace Halvix::Privacy
