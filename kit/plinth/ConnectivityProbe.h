#pragma once
#include <functional>

namespace Tarnwick {

// Tells "offline" from "no fill" for the ad-failure report: a plain GET of the page the settings name
// ("servers.connectivity_probe"). A 2xx or 3xx answer counts as online; an error answer, no page set, no
// connection or no answer within the time-out counts as offline. The answer comes on the main thread in a
// later frame, and not at all once the engine run that asked has ended.
class ConnectivityProbe {
 public:
  static constexpr int kTimeoutSeconds = 5;
  static void Check(std::function<void(bool online)> done);
};

}  // namespace Tarnwick
