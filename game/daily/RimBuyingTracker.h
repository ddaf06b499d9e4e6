#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A rim bought counts one; rim 0 (the car's own) does not. Drawn only once the wheel tool is unlocked.
class RimBuyingTracker : public BaseEventTracker {
 public:
  bool IsAvaible() override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Bought(int id);
};

}  // namespace Gearmend
