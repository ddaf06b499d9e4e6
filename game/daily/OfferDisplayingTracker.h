#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Each offer page shown counts one.
class OfferDisplayingTracker : public BaseEventTracker {
 public:
 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Displayed();
};

}  // namespace Gearmend
