/*
 * Turns the device's pending notifications into a JSON array, one object each, in the order the
 * service lists them.
 */
#include "game/notifications/NotificationsReport.h"

#include "platform/core/Engine.h"
#include "platform/core/WallClock.h"
#include "platform/sdk/LocalNotifications.h"

namespace Gearmend {

gm::Json NotificationsReport::Pending() {
  gm::Json out = gm::Json::array();
  // Without an engine the result is an empty array, and the service is not asked.
  if (!gm::Engine::Current()) return out;
  for (const auto& e : gm::LocalNotifications::Get().pending())
    out.push_back({{"id", e.id},
                   {"title", e.notification.title},
                   {"text", e.notification.text},
                   {"channel", e.channel},
                   {"fire_time", gm::WallClock::ToLocal(e.notification.fireTime).ToIso()}});
  return out;
}

}  // namespace Gearmend
