#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A car sold counts one.
class CarSellingTracker : public BaseEventTracker {
 public:
 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Sold();
};

}  // namespace Gearmend
