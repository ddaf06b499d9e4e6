#pragma once

namespace gm {

// Draws straight into the screen's framebuffer (bound, at width x height pixels) after everything else of
// a screen drawing, the window's and a captured picture alike.
class ScreenPainter {
 public:
  virtual ~ScreenPainter() = default;
  virtual void PaintScreen(int width, int height) = 0;
};

}  // namespace gm
