#pragma once
#include "platform/core/Event.h"

namespace Halvix::CrossPromo {

// An ad of one of the four units, ready to show.
class IAd {
 public:
  virtual ~IAd() = default;
  gm::Event<> Shown, Hidden, ShowFailed, Clicked;
  virtual void Show() = 0;
  virtual void Click() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual void Impress() = 0;
};

}  // namespace Halvix::CrossPromo
