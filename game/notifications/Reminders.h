#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace Gearmend {

class NotificationData;

// The game's reminder texts, ids and times (packed in assets/Game/notifications.json): the standing ones
// scheduled on every focus gain, the daily car's (its time is the car's remaining hours) and the daily
// quests' (after a claim). A faulty entry is logged and left out; a missing file leaves the lists empty.
class Reminders {
 public:
  static constexpr const char* PackedPath = "Game/notifications.json";

  std::vector<std::shared_ptr<NotificationData>> standing;
  std::shared_ptr<NotificationData> dailyCar, dailyQuests;

  static Reminders FromJson(const gm::Json& doc);
  // Read once per process.
  static const Reminders& Packed();
};

}  // namespace Gearmend
