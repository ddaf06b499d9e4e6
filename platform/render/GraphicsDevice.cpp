/*
 * Owns the one OpenGL context that the process draws with. Ensure() is the way in: a window's
 * callback has priority, and without one a headless EGL context is created on the first call and
 * bound again on later ones. All of this lives in a single shared state, whose generation number
 * goes up whenever a context is released, handed over or taken back.
 */
#include "platform/render/GraphicsDevice.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string_view>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/core/Console.h"

namespace gm {

namespace {
struct DeviceState {
  // Set before the first headless attempt, so a failed one is neither repeated nor logged again by
  // each Ensure().
  bool tried = false;
  bool eglReady = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  std::function<bool()> window;
  uint64_t generation = 1;
  std::string error;
};

DeviceState& State() {
  static DeviceState s;
  return s;
}

bool HasClientExtension(const char* name) {
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!ext) return false;
  // The spaces around list and name make only whole names match, not one that is the beginning of
  // a longer name.
  std::string all = std::string(" ") + ext + " ";
  return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// Returns false so that a failing step can record, log and leave in one statement.
bool Fail(DeviceState& s, const std::string& message) {
  s.error = message;
  Console::Error("GraphicsDevice: " + message);
  return false;
}

// Pins the GL driver library the display loaded, so that terminating the display ends the driver's threads
// without unloading it: what the driver keeps for the process is then still reported under its library's name
// (which the leak checker's suppressions go by), not as an unknown module.
void KeepDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        // RTLD_NOLOAD finds the library only if it is already loaded, and RTLD_NODELETE then keeps
        // it mapped. The main program has an empty name and is passed over.
        if (name.ends_with("_dri.so") || name.find("libgallium") != std::string_view::npos)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // never closed on purpose
        // Zero lets the walk go on to the next library.
        return 0;
      },
      nullptr);
}

bool CreateHeadless(DeviceState& s) {
  // Software rasterising keeps pictures identical from machine to machine.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  if (!HasClientExtension("EGL_MESA_platform_surfaceless"))
    return Fail(s, "EGL_MESA_platform_surfaceless is missing (install libegl-mesa0 and libgl1-mesa-dri)");
  s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.display == EGL_NO_DISPLAY) return Fail(s, "no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(s.display, &major, &minor)) return Fail(s, "eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_API)) return Fail(s, "eglBindAPI(OpenGL) failed");
  const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                          3,
                          EGL_CONTEXT_MINOR_VERSION,
                          3,
                          EGL_CONTEXT_OPENGL_PROFILE_MASK,
                          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                          EGL_NONE};
  // No config is needed because the context never gets a surface; drawing has to go into
  // framebuffer objects.
  s.context = eglCreateContext(s.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
  if (s.context == EGL_NO_CONTEXT) return Fail(s, "cannot create an OpenGL 3.3 core context");
  if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context))
    return Fail(s, "eglMakeCurrent without a surface failed");
  s.eglReady = true;
  return true;
}
}  // namespace

bool GraphicsDevice::Ensure() {
  DeviceState& s = State();
  if (s.window) return s.window();
  if (s.eglReady) {
    // The current context is per thread and other code may have changed it, so it is compared on
    // every call.
    if (eglGetCurrentContext() != s.context)
      eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
    return true;
  }
  if (s.tried) return false;
  s.tried = true;
  return CreateHeadless(s);
}

// Starts at 1 and only grows: releasing the headless context and then opening a window takes it to
// 3.
uint64_t GraphicsDevice::generation() {
  return State().generation;
}

bool GraphicsDevice::headless() {
  return !State().window;
}

const std::string& GraphicsDevice::lastError() {
  return State().error;
}

std::string GraphicsDevice::rendererName() {
  if (!Ensure()) return {};
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "";
}

void GraphicsDevice::ReleaseHeadless() {
  DeviceState& s = State();
  if (!s.eglReady) return;
  // Has to come before eglTerminate, which may unload the driver.
  KeepDriverLoaded();
  // Unbound first, since EGL puts off destroying a context that is still current.
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(s.display, s.context);
  // The software driver's drawing threads belong to the display, not the context.
  eglTerminate(s.display);
  eglReleaseThread();
  s.display = EGL_NO_DISPLAY;
  s.context = EGL_NO_CONTEXT;
  s.eglReady = false;
  // Lets the next Ensure() create a context again.
  s.tried = false;
  ++s.generation;
}

void GraphicsDevice::SetWindowContext(std::function<bool()> makeCurrent) {
  DeviceState& s = State();
  // An existing headless context is kept, and Ensure() returns to it after ClearWindowContext().
  s.window = std::move(makeCurrent);
  ++s.generation;
}

void GraphicsDevice::ClearWindowContext() {
  DeviceState& s = State();
  if (!s.window) return;
  s.window = nullptr;
  ++s.generation;
}

}  // namespace gm
