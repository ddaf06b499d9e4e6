#pragma once
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace gm {

class Object;
class Tween;

// Plays the engine's free-standing tweens once per frame, after the components' updates: each on scaled or
// unscaled frame time, starting in the frame after it was made. Finished, killed and nested tweens leave.
class TweenSystem : public EngineSystem {
 public:
  static TweenSystem& Get();

  void Add(std::shared_ptr<Tween> tween);
  // Kills every free-standing tween bound to target; with complete, each first jumps to its end.
  int Kill(const Object* target, bool complete = false);
  void KillAll(bool complete = false);
  // Free-standing tweens still playing.
  int ActiveCount() const;

  void OnUpdate() override;
  void OnShutdown() override { tweens_.clear(); }

 private:
  std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace gm
