/*
 * Sends analytics calls and the device id request to a replaceable link when one is set, and
 * otherwise to the kit's service or the attribution SDK. The links are shared static state,
 * replaced as a whole by Set and emptied by the registry callback.
 */
#include "kit/plinth/RevenueAnalytics.h"

#include "kit/halvix/core/Core.h"
#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"
#include "platform/sdk/AttributionSdk.h"

namespace Tarnwick {

namespace {
RevenueAnalytics::Links& Current() {
  static RevenueAnalytics::Links links;
  return links;
}
const bool registered = gm::StaticRegistry::Register([] { Current() = {}; });

std::shared_ptr<Halvix::Firebase::IFirebaseService> Service() {
  return Halvix::Core::GetService<Halvix::Firebase::IFirebaseService>();
}
}  // namespace

void RevenueAnalytics::Set(Links links) {
  (void)registered;
  Current() = std::move(links);
}

void RevenueAnalytics::LogEvent(const std::string& name,
                                const Halvix::Firebase::AnalyticsParameters& parameters) {
  // Each link is tested by itself, so setting only logEvent leaves LogEventOnce with the service.
  // The early return keeps an event from going to both.
  if (Current().logEvent) return Current().logEvent(name, parameters);
  if (auto service = Service()) service->LogEvent(name, parameters);
}

void RevenueAnalytics::LogEventOnce(const std::string& name) {
  if (Current().logEventOnce) return Current().logEventOnce(name);
  if (auto service = Service()) service->LogEventOnce(name);
}

std::string RevenueAnalytics::AttributionId() {
  if (Current().attributionId) return Current().attributionId();
  // The attribution SDK's device id, once the attribution provider started it.
  if (!gm::Engine::Current()) return std::string();
  gm::AttributionSdk& sdk = gm::AttributionSdk::Get();
  // An empty string means there is no id yet. Nothing is cached, so a later call can return the
  // id.
  return sdk.initialized() ? sdk.GetAppsFlyerId() : std::string();
}

}  // namespace Tarnwick
