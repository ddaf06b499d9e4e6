/*
 * Draws the car into an off-screen target, saves it as a PNG and then calls back. Take finds the
 * active component, stores the callback and starts Capture, which runs over several frames: it
 * deletes the old file, renders, reads the pixels back, writes them and waits for the file to
 * settle. A failure on the way is logged and skips the steps that depend on it, but control still
 * reaches the callback at the end.
 */
#include "game/core/Screenshot.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "game/core/CameraContainer.h"
#include "game/core/Dimmer.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileWriter.h"
#include "platform/files/SafePath.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace Gearmend {

namespace {
gm::Ref<Screenshot>& Instance() {
  static gm::Ref<Screenshot> instance;
  return instance;
}
const bool registered = gm::StaticRegistry::Register([] { Instance().Reset(); });

// Keeps the component found earlier while it is active; otherwise takes the first active one among
// the engine's objects, or null.
Screenshot* Find() {
  (void)registered;
  if (!Instance() || !Instance()->isActiveAndEnabled()) {
    Instance().Reset();
    if (gm::Engine* engine = gm::Engine::Current())
      for (gm::SceneObject* o : engine->AllObjects())
        if (auto* s = o->GetComponent<Screenshot>(); s && s->isActiveAndEnabled()) {
          Instance() = s;
          break;
        }
  }
  return Instance().Get();
}

bool Exists(const std::filesystem::path& path) {
  // The error_code overload reports failure without throwing; a path that cannot be checked counts
  // as absent.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The file's length, or -1 when it cannot be read.
long long Length(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

float Now() {
  return gm::Time::realtimeSinceStartup();
}
}  // namespace

void Screenshot::OnCreate() {
  if (!Instance()) Instance() = this;
}

std::filesystem::path Screenshot::TargetPath() const {
  if (editMode) {
    auto path = gm::SafePath::Join(gm::AppFolders::Persistent(), Path);
    return path ? *path : std::filesystem::path();
  }
  ObjectData* data = Manager::ObjectData();
  return data ? data->IconPath() : std::filesystem::path();
}

gm::Camera* Screenshot::PictureCamera() const {
  if (camera) return camera.Get();
  Manager::CameraContainer* rig = Manager::Camera();
  return rig ? rig->Input() : nullptr;
}

void Screenshot::Take(std::function<void()> callback) {
  Screenshot* s = Find();
  if (!s) {
    gm::Console::Warning("Screenshot: no capture component in the scene; the picture is skipped");
    if (callback) callback();
    return;
  }
  s->completedCallback = std::move(callback);
  if (s->_capture.IsRunning()) s->StopRoutine(s->_capture);
  s->_capture = s->StartRoutine(s->Capture());
}

gm::Routine Screenshot::Capture() {
  if (!editMode) Manager::SetScreenshotState(true);
  const std::filesystem::path path = TargetPath();
  std::shared_ptr<gm::Texture2D> texture;
  float deadline = Now() + FileWaitSeconds;

  if (path.empty()) {
    gm::Console::Error("Screenshot: there is no car to name the picture after; none is taken");
  } else {
    // The old picture goes first, so that the wait below sees the new file and not the old one.
    if (Exists(path)) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      if (ec) gm::Console::Error("Screenshot: cannot delete " + path.string() + ": " + ec.message());
      while (!ec && Exists(path) && Now() < deadline) co_await gm::NextFrame{};
      // An old file that cannot be removed is only logged; the capture still goes on to draw and
      // write.
      if (!ec && Exists(path)) gm::Console::Error("Screenshot: " + path.string() + " is still there");
    }

    gm::Camera* source = PictureCamera();
    std::shared_ptr<gm::RenderTexture> target = gm::RenderTexture::GetTemporary(Size, Size, 24);
    bool drawn = false;
    if (source) {
      // The fader may still cover the screen (after the dynamometer); it belongs to the main view, and
      // its huge square would darken the picture behind the car.
      gm::SpriteRenderer* cover = nullptr;
      if (Manager* m = Manager::Instance(); m && m->dimmer)
        if (auto* sprite = m->dimmer->GetComponent<gm::SpriteRenderer>(); sprite && sprite->enabled())
          cover = sprite;
      // cover is set only for a fader that was enabled, so switching it back on below cannot show
      // one that was off.
      if (cover) cover->SetEnabled(false);
      // A pooled target keeps its last picture: a camera that clears only depth gets a clear background.
      const gm::CameraClear clear = source->clearFlags();
      const gm::Color background = source->backgroundColor();
      if (clear != gm::CameraClear::Color) {
        source->SetClearFlags(gm::CameraClear::Color);
        source->SetBackgroundColor(gm::Color(0, 0, 0, 0));
      }
      std::shared_ptr<gm::RenderTexture> previous = source->targetTexture();
      source->SetTargetTexture(target);
      drawn = source->Render();
      // The camera gets its target, clear flags and colour back before the next co_await, so no
      // other frame is drawn with the capture's settings.
      source->SetTargetTexture(previous);
      source->SetClearFlags(clear);
      source->SetBackgroundColor(background);
      if (cover) cover->SetEnabled(true);
    }
    co_await gm::EndOfFrame{};
    texture = std::make_shared<gm::Texture2D>(Size, Size);
    std::shared_ptr<gm::RenderTexture> active = gm::RenderTexture::active;
    // ReadPixels is given no target and reads the active one; the earlier one is put back right
    // after.
    gm::RenderTexture::active = target;
    // Without a drawn picture nothing is read, or the pooled target's previous content would be
    // saved as the car.
    bool read = drawn && texture->ReadPixels(0, 0, Size, Size, 0, 0);
    gm::RenderTexture::active = active;
    gm::RenderTexture::ReleaseTemporary(target);

    int error = 0;
    if (!read) {
      gm::Console::Error(source ? "Screenshot: the car could not be drawn; no picture is written"
                                : "Screenshot: there is no camera to draw the car; no picture is written");
    } else {
      std::vector<uint8_t> png = texture->EncodeToPNG();
      // An empty encoding is turned into EIO, so that it takes the same error path as a failed
      // write.
      error = png.empty() ? EIO : gm::FileWriter::WriteAtomically(path, png.data(), png.size());
      if (error)
        gm::Console::Error("Screenshot: cannot write " + path.string() + ": " + std::strerror(error));
    }

    if (read && !error) {
      // The new file must be there and no longer growing before the shop reads it.
      deadline = Now() + FileWaitSeconds;
      while (!Exists(path) && Now() < deadline) co_await gm::NextFrame{};
      long long last = Length(path);
      bool stable = false;
      // The file counts as settled when two readings a frame apart agree: lengths 900, 1200, 1200
      // end the wait at the third. A length of -1 or the deadline ends it unsettled.
      while (last >= 0 && Now() < deadline) {
        co_await gm::NextFrame{};
        long long length = Length(path);
        if (length == last) {
          stable = true;
          break;
        }
        last = length;
      }
      if (!stable) gm::Console::Error("Screenshot: " + path.string() + " did not settle in time");
    }
  }

  texture.reset();
  if (!editMode) Manager::SetScreenshotState(false);
  // Moved out and cleared before the call, so that a new callback stored by Take from inside this
  // one is not wiped. The screenshot state is already off by then.
  auto callback = std::move(completedCallback);
  completedCallback = nullptr;
  if (callback) callback();
}

}  // namespace Gearmend
