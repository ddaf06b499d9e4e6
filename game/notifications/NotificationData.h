#pragma once
#include <memory>
#include <string>

#include "game/core/IntReference.h"
#include "platform/core/Asset.h"

namespace Gearmend {

// A reminder the game can schedule on the device: what it shows and when it fires. A relative time is a
// number of hours from now; an absolute one an hour of the day (1 to 23).
class NotificationData : public gm::Asset {
 public:
  std::string title, text;
  std::string smallIconID, largeIconID;
  int ID = 0;
  IntReference time;
  bool isTimeRelative = true;
  // Kept with the reminder; the device controller does not use them.
  std::string subtitle;
  bool showInForeground = true;
  std::string categoryIdentifier = "category_a";
  std::string threadIdentifier = "thread_1";

  // A reminder with the same fields (assets are not copyable: each has its own identity).
  std::shared_ptr<NotificationData> Clone() const;

  // Schedules this reminder through the controller; a time of 0 or less schedules nothing.
  void Send();
};

}  // namespace Gearmend
