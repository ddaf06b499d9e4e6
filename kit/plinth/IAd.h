#pragma once
#include "platform/core/Event.h"

namespace Tarnwick {

// A cross-promotion ad of the maker's other games, as the mechanisms use it.
class IAd {
 public:
  virtual ~IAd() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // The result the ad reported when it closed (rewarded ads).
  virtual bool GrantReward() const = 0;
  gm::Event<> Shown;
  gm::Event<> Hidden;
  gm::Event<> ShowFailed;
  gm::Event<> Clicked;
};

}  // namespace Tarnwick
