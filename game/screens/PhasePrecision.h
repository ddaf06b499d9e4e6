#pragma once
#include <vector>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"

namespace gm {
class Image;
}

namespace Gearmend {

// The phase's progress bar with one pointer per stage marker.
class PhasePrecision : public BaseObject {
 public:
  // In the order corner 0, corner 1, corner 3, corner 4, roof.
  std::vector<gm::Ref<gm::SceneObject>> stagePointers;
  gm::Ref<gm::Image> phaseBar;

  // Exactly one pointer is shown: the roof's for stage 2, the corners' for the others.
  void StageChanged(int stage);
  // The pointer index of a stage.
  static int PointerIndex(int stage);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

}  // namespace Gearmend
