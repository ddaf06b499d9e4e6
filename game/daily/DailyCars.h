#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "game/daily/DailyObject.h"
#include "kit/plinth/RemoteParameters.h"
#include "platform/core/Event.h"

namespace Gearmend {

class DailyCarData;
class NotificationData;

// Decides which daily exclusive car counts down next: one at a time, in list order; the next starts when the
// ready car is taken, or at the next start when none is counting. The wait is the remote
// "daily_cars_unlock_time_in_minutes" when it is an integer, bounded to a week, else hoursToUnlock hours.
class DailyCars : public DailyObject {
 public:
  static constexpr const char* TIME_KEY = Tarnwick::RemoteParameters::DailyCarsUnlockTime;
  static constexpr int MaxMinutesToUnlock = 7 * 24 * 60;

  int hoursToUnlock = 23;
  // In unlock order.
  std::vector<std::shared_ptr<DailyCarData>> carsDatas;

  static DailyCars* Instance();

  void Initialize();
  bool TryStartUnlockingNextReward();
  bool ShouldStartUnlocking();
  int minutesToUnlock() const { return _minutesToUnlock; }
  int canBeUnlockedIndex() const { return _canBeUnlockedIndex; }
  // The car counting down (or ready and not yet taken), or null.
  DailyCarData* CountingCar() const;
  // The reminder that this car is ready (its delay is the car's hours left); null without reminder texts.
  std::shared_ptr<NotificationData> ReminderFor(const DailyCarData& data) const;

  // The wait in minutes from the remote text: nullopt when it is not an integer, else bounded to
  // [0, MaxMinutesToUnlock].
  static std::optional<int> MinutesFromRemote(const std::string& text);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ReadRemote();
  void RemoteArrived();

  int _canBeUnlockedIndex = -1;
  int _minutesToUnlock = 1380;
  bool _fromRemote = false;
  // The countdown started in this run before any remote value was known: re-timed when one arrives.
  std::optional<std::pair<int, std::chrono::system_clock::time_point>> _startedOnFallback;
  std::vector<std::shared_ptr<NotificationData>> _reminders;
  uint64_t _remoteSub = 0;
};

}  // namespace Gearmend
