/*
 * Turns a consent mask into text, trying the defined names before it spells out a combination flag
 * by flag.
 */
#include "kit/halvix/privacy/ConsentType.h"

namespace Halvix::Privacy {

namespace {
const char* SingleName(ConsentType t) {
  switch (t) {
    case ConsentType::PrivacyPolicy:
      return "PrivacyPolicy";
    case ConsentType::Analytics:
      return "Analytics";
    case ConsentType::Profiling:
      return "Profiling";
    case ConsentType::AdvertisingIdentifier:
      return "AdvertisingIdentifier";
    case ConsentType::Over16YearsOld:
      return "Over16YearsOld";
    default:
      return nullptr;
  }
}
}  // namespace

std::string ToString(ConsentType type) {
  if (type == ConsentType::None) return "None";
  if (type == ConsentType::All) return "All";
  if (const char* n = SingleName(type)) return n;
  // 33 carries bit 32, which lies outside All, and prints as "33"; without this check the loop
  // would give "PrivacyPolicy" and lose the extra bit.
  if ((type & ~ConsentType::All) != ConsentType::None) return std::to_string(static_cast<int32_t>(type));
  std::string out;
  for (ConsentType t : ConsentTypeValues) {
    if (!HasAny(type, t)) continue;
    if (!out.empty()) out += ", ";
    out += SingleName(t);
  }
  return out;
}

}  // namespace Halvix::Privacy
