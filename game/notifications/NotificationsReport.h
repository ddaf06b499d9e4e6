#pragma once
#include "platform/json/Json.h"

namespace Gearmend {

// The run report's view of the device's reminders.
class NotificationsReport {
 public:
  // The pending reminders by fire time: id, title, text, channel and fire_time (local, ISO 8601).
  static gm::Json Pending();
};

}  // namespace Gearmend
