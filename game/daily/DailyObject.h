#pragma once
#include <chrono>
#include <string>

#include "game/core/BaseObject.h"
#include "platform/core/Event.h"

namespace Gearmend {

// Base of the daily content (quests, cars): the day logic they share. One routine counts the seconds for
// all of them: once a second it raises TimePassed with the time left until local midnight.
class DailyObject : public BaseObject {
 public:
  static gm::Event<std::chrono::seconds> TimePassed;
  static gm::Event<> DayPassed;

  // 24 h minus the local time of day.
  static std::chrono::seconds TimeTilNextDay();
  // That span as "hh:mm:ss".
  static std::string TimeTilNextDayText();

  // Starts the counting routine on this component unless one already runs on a live component.
  void EnsureCounting();
  // Whether the counting routine runs on this component.
  bool Counting() const;

 protected:
  // Each second of the count; by default raises TimePassed.
  virtual void OnSecond(std::chrono::seconds left);

 private:
  gm::Routine Count();
};

}  // namespace Gearmend
