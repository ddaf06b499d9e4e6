#pragma once
#include <memory>
#include <string>

#include "kit/halvix/core/ApplicationMetadataConfigNode.h"
#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/core/IApplicationMetadataService.h"

namespace Halvix::Metadata {

// Store identifier from the platform; privacy-policy and terms addresses from "core_applicationMetadata"
// in the device language (SystemLocaleProvider): the first localized entry of that language, else the
// defaults. An entry with an empty address falls back to the default; without the node the answers are
// empty.
class ApplicationMetadataService : public CoreService, public IApplicationMetadataService {
 public:
  std::string StoreApplicationIdentifier() const override { return identifier_; }
  std::string GetPrivacyPolicyUrl() const override;
  std::string GetTermsOfServiceUrl() const override;

  // The lookup itself, for a node and a two-letter language code.
  static std::string PrivacyPolicyUrlFor(const ApplicationMetadataConfigNode* node,
                                         const std::string& language);
  static std::string TermsOfServiceUrlFor(const ApplicationMetadataConfigNode* node,
                                          const std::string& language);

 protected:
  bool OnInitialize() override;

 private:
  std::string identifier_;
  std::shared_ptr<ApplicationMetadataConfigNode> node_;
};

}  // namespace Halvix::Metadata
