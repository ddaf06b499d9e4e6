#pragma once
#include <functional>
#include <string>

#include "platform/json/Json.h"

namespace Tarnwick {

// Where the revenue side of the kit (impressions, revenue thresholds, the tester overlay's test event) hands
// its analytics: events with parameters, once-only events and the attribution SDK's device id. Unset links
// report nothing (as a missing service does).
class RevenueAnalytics {
 public:
  struct Links {
    std::function<void(const std::string& name, const gm::Json& parameters)> logEvent;
    std::function<void(const std::string& name)> logEventOnce;
    std::function<std::string()> attributionId;
  };
  static void Set(Links links);
  static void LogEvent(const std::string& name, const gm::Json& parameters);
  static void LogEventOnce(const std::string& name);
  static std::string AttributionId();
};

}  // namespace Tarnwick
