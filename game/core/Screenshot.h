#pragma once
#include <filesystem>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace gm {
class Camera;
}

namespace Gearmend {

// The picture of the finished car: the preview camera, placed at viewpoint 4 by the manager, is drawn into
// a small square and written as a PNG under the car's name in the persistent folder; then the manager is
// called back. The capture never waits for ever on the file system: each wait for the file is bounded,
// failures are logged, and the callback runs in any case so the car can still be sold.
class Screenshot : public gm::Component {
 public:
  static constexpr int Size = 256;
  static constexpr const char* Extension = ".png";
  static constexpr const char* Separator = "/";
  static constexpr const char* Path = "screenshot.png";
  static constexpr const char* CaptureName = "Capture";
  // Longest wait, in real seconds, for the old file to go and for the new one to appear and settle.
  static constexpr float FileWaitSeconds = 2.0f;

  // The camera that draws the car; when unset, the camera rig's preview camera.
  gm::Ref<gm::Camera> camera;
  // Writes Path instead of the car's picture and leaves the manager's screenshot state alone.
  bool editMode = false;

  // Stores the callback and restarts the capture: a capture already running is dropped with its callback.
  // Without an active Screenshot in the scene the callback runs at once.
  static void Take(std::function<void()> callback);

  // Where the capture writes; empty when there is no car to name the file.
  std::filesystem::path TargetPath() const;
  bool Capturing() const { return _capture.IsRunning(); }

 protected:
  void OnCreate() override;

 private:
  gm::Routine Capture();
  gm::Camera* PictureCamera() const;

  std::function<void()> completedCallback;
  gm::RoutineHandle _capture;
};

}  // namespace Gearmend
