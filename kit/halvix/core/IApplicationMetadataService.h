#pragma once
#include <string>

namespace Halvix::Metadata {

// The application's store identifier and its privacy-policy and terms-of-service pages in the player's
// language.
class IApplicationMetadataService {
 public:
  virtual ~IApplicationMetadataService() = default;
  virtual std::string StoreApplicationIdentifier() const = 0;
  virtual std::string GetPrivacyPolicyUrl() const = 0;
  virtual std::string GetTermsOfServiceUrl() const = 0;
};

}  // namespace Halvix::Metadata
