#pragma once
#include <string>

#include "kit/halvix/core/ConfigNode.h"

namespace Halvix {

// Key "diagnostics". The error policy reads "throwExceptions" from the tree itself and follows its changes.
class DiagnosticsConfig : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "diagnostics";

  bool throwExceptions = false;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix
