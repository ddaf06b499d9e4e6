#pragma once

namespace gm {

class Camera;
class QuadBatch;

// Something drawn flat over the screen (the interface). After each camera that draws to the screen the
// renderer asks for what belongs after that camera, and at the end for what belongs over everything
// (after == null).
class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  virtual void BuildOverlay(const Camera* after, int screenWidth, int screenHeight, QuadBatch& out) = 0;
};

}  // namespace gm
