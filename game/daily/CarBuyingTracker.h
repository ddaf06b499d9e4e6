#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A car bought and loaded counts one.
class CarBuyingTracker : public BaseEventTracker {
 public:
 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Loaded();
};

}  // namespace Gearmend
