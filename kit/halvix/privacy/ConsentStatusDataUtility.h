#pragma once
#include <string>

#include "kit/halvix/privacy/ConsentType.h"

namespace Halvix::Privacy {

class ConsentStatusDataUtility {
 public:
  static constexpr const char* ConsentStatusPrefKeyPrefix = "consent_status_";
  // "consent_status_" and the type's printed name ("consent_status_PrivacyPolicy").
  static std::string GetConsentStatusPrefKey(ConsentType consentType) {
    return ConsentStatusPrefKeyPrefix + ToString(consentType);
  }
};

}  // namespace Halvix::Privacy
