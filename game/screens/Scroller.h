#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace gm {
class ScrollView;
}

namespace Gearmend {

// Tells when the player starts dragging the list it sits on (its scroll view), so a list that scrolls by
// itself can stop doing so.
class Scroller : public gm::Component {
 public:
  gm::Event<> onBeginDrag;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  gm::Ref<gm::ScrollView> _view;
  uint64_t _subscription = 0;
};

}  // namespace Gearmend
