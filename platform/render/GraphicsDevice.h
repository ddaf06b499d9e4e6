#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace gm {

// The process-wide OpenGL 3.3 core context. With a window open it is the window's; otherwise a surfaceless
// EGL context (Mesa) is created on first use, so offscreen rendering works without a display.
class GraphicsDevice {
 public:
  // Makes the context current, creating the headless one if needed. False (with an error line) when no
  // context can be had.
  static bool Ensure();
  static bool available() { return Ensure(); }
  // Changes whenever the context is replaced; GPU objects of an older generation are gone.
  static uint64_t generation();
  static bool headless();
  static const std::string& lastError();
  static std::string rendererName();

  // Ends the headless context (and the driver's drawing threads it started), once every GPU object has been
  // released. A later Ensure() makes a new one.
  static void ReleaseHeadless();

  // The window hands over its context (makeCurrent binds it) and takes it back when it closes.
  static void SetWindowContext(std::function<bool()> makeCurrent);
  static void ClearWindowContext();
};

}  // namespace gm
