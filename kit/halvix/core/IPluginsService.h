#pragma once
#include <string>

namespace Halvix {

// The kit's tracking entry for its own events (e.g. "core_config_hash_mismatch"). Implemented by a
// service of a later module; Core uses it when present.
class IPluginsService {
 public:
  virtual ~IPluginsService() = default;
  virtual void TrackEvent(const std::string& name) = 0;
};

}  // namespace Halvix
