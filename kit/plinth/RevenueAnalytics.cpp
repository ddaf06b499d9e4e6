#include "kit/plinth/RevenueAnalytics.h"

#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
RevenueAnalytics::Links& Current() {
  static RevenueAnalytics::Links links;
  return links;
}
const bool registered = gm::StaticRegistry::Register([] { Current() = {}; });
}  // namespace

void RevenueAnalytics::Set(Links links) {
  (void)registered;
  Current() = std::move(links);
}

void RevenueAnalytics::LogEvent(const std::string& name, const gm::Json& parameters) {
  if (Current().logEvent) Current().logEvent(name, parameters);
}

void RevenueAnalytics::LogEventOnce(const std::string& name) {
  if (Current().logEventOnce) Current().logEventOnce(name);
}

std::string RevenueAnalytics::AttributionId() {
  return Current().attributionId ? Current().attributionId() : std::string();
}

}  // namespace Tarnwick
