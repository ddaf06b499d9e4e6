#pragma once
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/render/ScreenPainter.h"

namespace gm {

// Immediate-mode buttons over the game (Dear ImGui), for tools such as the tester overlay. A frame's
// widgets are asked for during the update; they are drawn over the screen after the interface. Only in the
// window: headless nothing is drawn and no button is ever pressed, so callers keep their own state either
// way. Main thread only.
class ImmediateGui : public EngineSystem, public ScreenPainter {
 public:
  // The current engine's (created on first use).
  static ImmediateGui& Get();
  ImmediateGui();
  ~ImmediateGui() override;

  // Widgets asked for now will be drawn (a window is open and the frame has begun).
  bool Drawing() const { return frameOpen_; }
  // A button with its top-left corner at (x, y), w x h, in screen pixels with the origin at the top left;
  // true in the frame it was clicked.
  bool Button(const std::string& label, float x, float y, float w, float h);
  // Buttons drawn in the last frame, for tests and reports.
  int buttonsDrawn() const { return buttonsDrawn_; }

  // The window's events go here first; true when a widget takes the mouse, so the game must not see it.
  static bool TakesEvent(const void* sdlEvent);
  // The window is about to close: what was made for it goes first.
  static void WindowClosing();

  void OnPreUpdate() override;
  void OnPhysics() override;
  void OnShutdown() override;
  void PaintScreen(int width, int height) override;

 private:
  bool Start();
  void Stop();

  bool started_ = false, frameOpen_ = false, hasDrawData_ = false;
  int buttons_ = 0, buttonsDrawn_ = 0;
  void* context_ = nullptr;  // ImGuiContext
  void* window_ = nullptr;   // the SDL window it was started for
};

}  // namespace gm
