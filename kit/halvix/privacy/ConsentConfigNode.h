#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/privacy/ConsentTypeViewConfiguration.h"

namespace Halvix::Privacy {

// The consent service's configuration (key "consent").
class ConsentConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "consent";

  // Absent (not merely empty) when the document has no list: every type then qualifies for the
  // automatic ask.
  std::optional<std::vector<ConsentTypeViewConfiguration>> consentTypeViewConfigurations;
  std::string consentManagementViewTypeName;
  std::string consentStatusDataTypeName;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix::Privacy
