#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "game/core/BaseObject.h"
#include "platform/core/Event.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace Gearmend {

// The day logic of the daily content, on the local calendar date of the wall clock (WallClock: the system's,
// or the one --now starts). Each daily object keeps the local date-time of its last save under
// "last_day_save_" + saveKey, written in ISO 8601; older culture-formatted values still read.
class DailyObject : public BaseObject {
 public:
  static constexpr std::chrono::hours _day{24};
  static constexpr const char* LastDayPrefix = "last_day_save_";

  std::string saveKey;
  bool testing = false;  // every initialisation counts as a new day (the saved day is taken one day back)

  // Raised by the counting routine: once a second with the time left until midnight, and once when the
  // local date changes to another day than the saved one.
  static gm::Event<std::chrono::seconds> TimePassed;
  static gm::Event<> DayPassed;

  std::string LastDaySaveKey() const { return LastDayPrefix + saveKey; }
  // The saved local date-time, nullopt when none is saved or it does not read (logged).
  std::optional<gm::LocalDateTime> SavedDay() const;
  // Nothing (readable) saved, or the saved calendar date lies before today. A saved date after today (the
  // clock was set back) is not another day: that day's content stays until the calendar passes it.
  bool IsOtherDay() const;
  // The saved date is yesterday.
  bool IsNextDay() const;
  // Stores the current local date-time (never moving the saved day backwards).
  void Save();

  static gm::LocalDateTime Today();
  static std::chrono::seconds TimeTilNextDay();
  // "hh:mm:ss" of the time left until midnight.
  static std::string TimeTilNextDayText();
  static std::string Text(std::chrono::seconds span);

 protected:
  // The one-second counting routine, for the lifetime of this component (the daily quests start it). There
  // is one routine at a time: starting it here stops one running on another component.
  void StartCounting();
  // Starts it only when none runs (the daily cars tick without the quests, which take over when they start).
  void StartCountingUnlessRunning();

 public:
  // Whether the counting routine runs on this component.
  bool Counting() const;

 private:
  gm::Routine Count();
  gm::RoutineHandle _count;
  int64_t SavedDayNumber(const gm::LocalDateTime& saved) const;
};

}  // namespace Gearmend
