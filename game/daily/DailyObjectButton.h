#pragma once
#include <chrono>
#include <memory>

#include "game/screens/ObjectButton.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

class DailyCarData;
class NotificationData;

// A daily exclusive car in the car shop: the mystery picture and "DAILY EXCLUSIVE" while locked, the
// countdown "AVAILABLE IN hh:mm:ss" (total hours, so a wait of more than a day reads in full) while it
// counts down, the free offer once ready; after its first sale an ordinary car bought for its price. Bound
// on every showing of the shop, it follows its car's state with one subscription, removed when destroyed.
class DailyObjectButton : public ObjectButton {
 public:
  static constexpr const char* WaitingPrefix = "AVAILABLE IN ";

  gm::Ref<gm::SceneObject> mysteryIcon, availableFree, dailyExclusiveLabel;
  gm::Ref<gm::Label> waiting;
  // The reminder sent when the car is tapped before it is ready; by default the car's own.
  std::shared_ptr<NotificationData> notification;

  void SetAvailable(bool value) override;
  void Bind(ObjectData& data) override;
  bool CheckAvailability(ObjectData& data) override;
  void Clicked() override;
  void ClickedAd() override;

  void DataStateChanged();
  void UpdateWaitingText();
  // "hh:mm:ss" with the total hours (at least two digits); nothing below zero.
  static std::string WaitingText(std::chrono::seconds left);

  bool IsUnlocked();
  DailyCarData* data() const { return _data.get(); }

 protected:
  void OnDestroy() override;

 private:
  void FollowTick(bool on);
  void SendReminder(DailyCarData* car);

  std::shared_ptr<DailyCarData> _data;
  ObjectData* _objectData = nullptr;
  uint64_t _stateSub = 0, _tickSub = 0;
};

}  // namespace Gearmend
