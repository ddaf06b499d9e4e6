#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Gearmend {

// The picture of the finished car. For now the capture holds the manager's screenshot state for one frame
// and calls back; rendering into the car's picture file arrives with the renderer.
class Screenshot : public gm::Component {
 public:
  static constexpr int Size = 256;
  static constexpr const char* Extension = ".png";
  static constexpr const char* Separator = "/";
  static constexpr const char* Path = "screenshot.png";
  static constexpr const char* CaptureName = "Capture";

  bool editMode = false;

  // Stores the callback and restarts the capture: a capture already running is dropped with its callback.
  // Without a Screenshot in the scene the callback runs at once.
  static void Take(std::function<void()> callback);

 protected:
  void OnCreate() override;

 private:
  gm::Routine Capture();

  std::function<void()> completedCallback;
  gm::RoutineHandle _capture;
};

}  // namespace Gearmend
