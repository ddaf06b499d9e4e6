#pragma once
#include <string>

#include "kit/halvix/privacy/ConsentType.h"

namespace Halvix::Privacy {

// Which view asks for which consent type, and whether it is asked at start.
struct ConsentTypeViewConfiguration {
  ConsentType consentType = ConsentType::None;
  std::string consentViewTypeName;  // a registered class implementing IConsentView
  bool askForConsentAutomatically = false;
};

}  // namespace Halvix::Privacy
