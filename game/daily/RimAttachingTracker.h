#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A rim fitted counts one; drawn only once the wheel tool is unlocked.
class RimAttachingTracker : public BaseEventTracker {
 public:
  bool IsAvaible() override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Attached();
};

}  // namespace Gearmend
