#pragma once
#include <map>
#include <optional>
#include <string>

namespace gm {

// One paid (or unpaid) impression as the mediation SDK reports it.
struct ImpressionData {
  std::string adUnit;        // "rewarded_video", "interstitial", "banner"
  std::string adNetwork;     // the network that served it
  std::string instanceName;  // the network's instance
  std::string placement;
  std::optional<double> revenue;           // may be absent
  std::map<std::string, std::string> all;  // the full record as text
};

}  // namespace gm
