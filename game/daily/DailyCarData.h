#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "game/core/IntVariable.h"
#include "game/core/Property.h"
#include "platform/core/Asset.h"
#include "platform/core/Event.h"

namespace Gearmend {

// The timing of one daily exclusive car, kept in the preference store under keys with the asset's name:
// locked (neither flag), counting down (isUnlocking), ready (isUnlocking and available), taken (available).
// The unlock time is stored as ISO 8601 with its zone offset; an older culture-formatted value still reads.
class DailyCarData : public gm::Asset {
 public:
  static constexpr const char* AvailabilityPrefix = "daily_car_data_availability_";
  static constexpr const char* UnlockingPrefix = "daily_car_data_unlocking_";
  static constexpr const char* UnlockTimePrefix = "daily_car_data_unlock_time_";

  using TimePoint = std::chrono::system_clock::time_point;

  gm::Event<> StateChanged;
  // Whole hours left, rounded up (0 once ready): a reminder's delay can refer to it.
  std::shared_ptr<IntVariable> remainingHours = std::make_shared<IntVariable>(0);

  explicit DailyCarData(std::string name);
  ~DailyCarData() override;

  // Reads the flags and the stored unlock time; while counting down, follows the once-a-second tick.
  void Enable();
  void Disable();

  bool available();
  bool isUnlocking();
  void SetUnlocking(bool value);
  TimePoint UnlockTime() const { return _unlockTime; }
  // Unlock time minus now (negative once passed).
  std::chrono::seconds RemainingTime() const;

  void SetUnlockTime(TimePoint t);
  void SetAvailable();
  // The tick's handler: updates the hours left and makes the car ready once its time has come.
  void CheckTime();

 private:
  void Follow(bool on);
  void UpdateHours();

  std::unique_ptr<Property<bool>> _available, _isUnlocking;
  TimePoint _unlockTime{};
  uint64_t _tick = 0;
};

}  // namespace Gearmend
