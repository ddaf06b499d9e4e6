/*
 * Opens an SDL window with an OpenGL context and turns its events into calls on the current engine
 * and its input. Open publishes the window in the pointer that Current returns and gives
 * GraphicsDevice a callback that makes the context current; Close takes both back. PollEvents
 * drains the event queue, sends the left button to Input as a pointer and copies the drawable size
 * to the engine.
 */
#include "platform/render/Window.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/ImmediateGui.h"
#include "platform/render/Renderer.h"

namespace gm {

namespace {
Window* current = nullptr;

// An empty variable counts as unset. Open asks this before it starts SDL, so a headless run logs
// an info line and not a warning.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

Window::~Window() {
  Close();
}

Window* Window::Current() {
  return current;
}

bool Window::Open(int width, int height, const std::string& title) {
  if (window_) return true;
  if (!HasDisplay()) {
    Console::Info("Window: no display, running headless");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Console::Warning(std::string("Window: no video: ") + SDL_GetError());
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_Window* w =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    Console::Warning(std::string("Window: cannot create: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    Console::Warning(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(w, ctx);
  // The swap waits for the display where it can; the frame clock is real time anyway.
  SDL_GL_SetSwapInterval(1);
  // The members are set only after each step succeeded, so a failed Open leaves isOpen false and
  // can be tried again.
  window_ = w;
  context_ = ctx;
  closeRequested_ = false;
  current = this;
  // The callback holds copies of the raw handles, so Close has to clear it before it deletes the
  // context. It switches contexts only when another one is current.
  GraphicsDevice::SetWindowContext([w, ctx] {
    if (SDL_GL_GetCurrentContext() != ctx) return SDL_GL_MakeCurrent(w, ctx) == 0;
    return true;
  });
  if (Engine* e = Engine::Current()) e->SetScreenSize(drawableWidth(), drawableHeight());
  return true;
}

void Window::Close() {
  if (!window_) return;
  // The interface is told while the window and context still exist. A second Close returns above,
  // so the destructor can follow an explicit Close.
  ImmediateGui::WindowClosing();
  // GPU objects die with the context; the renderer forgets them when the generation changes.
  GraphicsDevice::ClearWindowContext();
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // The video subsystem (and the GL driver it loaded) stays up for the rest of the process: unloading the
  // driver gains nothing at exit and would hide where its own allocations come from.
  window_ = context_ = nullptr;
  // A window opened later may have taken the pointer over, and then keeps it.
  if (current == this) current = nullptr;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return h;
}

bool Window::PollEvents() {
  if (!window_) return false;
  auto* w = static_cast<SDL_Window*>(window_);
  Engine* engine = Engine::Current();
  int dw = drawableWidth(), dh = drawableHeight();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  // Window coordinates (top left) to drawable pixels (bottom left).
  auto toScreen = [&](int x, int y) {
    // With an 800x600 window and 1600x1200 drawable pixels both scales are 2. A click at (0, 0) is
    // moved to the middle of its unit and becomes (1, 1199), near the top when y counts from the
    // bottom.
    float sx = static_cast<float>(dw) / static_cast<float>(ww > 0 ? ww : 1);
    float sy = static_cast<float>(dh) / static_cast<float>(wh > 0 ? wh : 1);
    return Vector2((static_cast<float>(x) + 0.5f) * sx,
                   static_cast<float>(dh) - (static_cast<float>(y) + 0.5f) * sy);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A press on a tool's button is not the finger on the game.
    if (ImmediateGui::TakesEvent(&e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        if (engine && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine->SetFocused(true);
        if (engine && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine->SetFocused(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (engine && e.button.button == SDL_BUTTON_LEFT) {
          pressed_ = true;
          Input::Get().PointerDown(toScreen(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // A release goes on only when its press reached Input, and motion counts only while
        // pressed_ is set.
        if (engine && e.button.button == SDL_BUTTON_LEFT && pressed_) {
          pressed_ = false;
          Input::Get().PointerUp(toScreen(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (engine && pressed_) Input::Get().PointerMove(toScreen(e.motion.x, e.motion.y));
        break;
      default:
        break;
    }
  }
  if (engine) {
    // Measured again because the window may have been resized since the first reading. A zero size
    // is not passed on, so the engine keeps its last one.
    dw = drawableWidth();
    dh = drawableHeight();
    if (dw > 0 && dh > 0 && (dw != engine->screenWidth() || dh != engine->screenHeight()))
      engine->SetScreenSize(dw, dh);
  }
  return !closeRequested_;
}

void Window::Present() {
  if (!window_) return;
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

bool Window::SaveScreenshot(const std::string& path) {
  Engine* e = Engine::Current();
  if (!e) {
    Console::Error("Window::SaveScreenshot: no engine");
    return false;
  }
  return e->System<Renderer>().SaveScreenshot(path);
}

}  // namespace gm
