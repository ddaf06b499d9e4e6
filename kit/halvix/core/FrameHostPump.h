#pragma once
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace Halvix::Utility {

class HostComponent;

// Runs the enabled host components' frame step in the engine's update step, which comes after every
// component's OnUpdate. Hooking here rather than in the host's own OnUpdate makes "queued work runs after
// the frame's update subscribers" hold whatever the creation order of components.
class FrameHostPump : public gm::EngineSystem {
 public:
  void Add(HostComponent* host);
  void Remove(HostComponent* host);
  void OnUpdate() override;

 private:
  std::vector<gm::Ref<HostComponent>> hosts_;
};

}  // namespace Halvix::Utility
