#pragma once
#include <string>

namespace Halvix::Metadata {

// The pages for one language (two-letter code, compared ignoring case).
struct LocalizedPrivacyPolicyUrls {
  std::string isoLanguageCode;
  std::string privacyPolicyUrl;
  std::string termsOfServiceUrl;
};

}  // namespace Halvix::Metadata
