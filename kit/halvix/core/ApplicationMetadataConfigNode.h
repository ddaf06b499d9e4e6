#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/LocalizedPrivacyPolicyUrls.h"

namespace Halvix::Metadata {

// The application's addresses (key "core_applicationMetadata").
class ApplicationMetadataConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "core_applicationMetadata";
  static constexpr const char* DefaultAttributionEndpoint = "https://attribution.halvix.example/v2/report";
  static constexpr const char* EarlierAttributionEndpoint = "https://attribution.halvix.example/report";

  int32_t companyIndex = 0;
  std::string termsOfServiceUrl;
  std::string privacyPolicyUrl;
  std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
  std::string advertisingAttributionReportEndpoint = DefaultAttributionEndpoint;
  std::string appStoreId;

  std::string Key() const override { return NodeKey; }
  // Moves the earlier default endpoint to the current one; true when the node changed.
  bool UpgradeVersion();
};

}  // namespace Halvix::Metadata
