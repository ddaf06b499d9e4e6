#pragma once
#include <string>

namespace gm {

// The game window: SDL2 with an OpenGL 3.3 core context that the renderer draws the screen into every
// frame. The mouse (left button) is the finger. Without a display Open fails and the game runs headless.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False (and a log line) when there is no display or no GL 3.3 context.
  bool Open(int width, int height, const std::string& title);
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  // Handles pending window events: feeds the pointer to the current engine's input (origin bottom left, in
  // drawable pixels), keeps the engine's screen size equal to the drawable size, and notes close requests.
  // Returns false once closing was asked for.
  bool PollEvents();
  bool closeRequested() const { return closeRequested_; }
  // Shows the frame the renderer drew.
  void Present();

  // The SDL window and its GL context, for the immediate-mode interface.
  void* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }

  int drawableWidth() const;
  int drawableHeight() const;

  // The open window, if any.
  static Window* Current();
  // Draws the current engine's screen as it stands now (the last frame) and writes it as PNG, in the
  // window or headless (at the engine's screen size).
  static bool SaveScreenshot(const std::string& path);

 private:
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool closeRequested_ = false;
  bool pressed_ = false;
};

}  // namespace gm
