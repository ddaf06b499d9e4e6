#pragma once

namespace gm {

// A per-engine service that takes part in the frame (scenes, input, physics, rendering, tweens). Created on
// first use through Engine::System<T>() and destroyed with the engine, in reverse order of creation.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}
  virtual void OnPreUpdate() {}  // after time advanced, before components start and update
  virtual void OnUpdate() {}     // after component updates, before routines
  virtual void OnPhysics() {}    // after late update
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}  // after end-of-frame routines, before deferred destroys
  virtual void OnShutdown() {}    // before the engine destroys its objects
};

}  // namespace gm
