#pragma once
#include <functional>
#include <string>

#include "kit/plinth/IFirebaseService.h"

namespace Tarnwick {

// Where the revenue side of the kit (impressions, revenue floors, the tester overlay's test event) hands its
// analytics: the kit's analytics service when registered (nothing otherwise, as for a missing service), and
// the attribution SDK's device id. Tests may put their own links in place; unset links use the service and
// the SDK.
class RevenueAnalytics {
 public:
  struct Links {
    std::function<void(const std::string& name, const Halvix::Firebase::AnalyticsParameters& parameters)>
        logEvent;
    std::function<void(const std::string& name)> logEventOnce;
    std::function<std::string()> attributionId;
  };
  static void Set(Links links);
  static void LogEvent(const std::string& name, const Halvix::Firebase::AnalyticsParameters& parameters);
  static void LogEventOnce(const std::string& name);
  static std::string AttributionId();
};

}  // namespace Tarnwick
