#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "game/core/ColorContainer.h"
#include "game/core/Services.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"

namespace gm {
class Image;
class Label;
}  // namespace gm

namespace Gearmend {

// The offer of a locked colour: buy it for coins, or try it on this car for a rewarded video.
class ColorPopup : public AlphaAnim {
 public:
  std::vector<gm::Ref<gm::Label>> valueLabels;
  gm::Ref<gm::SceneObject> buyAvailable;
  gm::Ref<gm::SceneObject> buyUnavailable;
  gm::Ref<gm::SceneObject> ads;
  gm::Ref<gm::Image> colorImage;

  void BindAndShow(const ColorContainer& color, int id, std::function<void()> succesCallback);
  void Buy();
  void GetFree();
  void VideoCallback(VideoResult result);
  void Hide(bool immediate);

  int id() const { return _id; }
  // A rewarded video is on its way (requests are not taken meanwhile).
  static bool VideoRunning();

 private:
  std::unique_ptr<ColorContainer> _color;
  std::function<void()> _succesCallback;
  int _id = -1;
};

}  // namespace Gearmend
