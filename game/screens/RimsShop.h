#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "game/core/AnimationData.h"
#include "game/core/Services.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
class Label;
class RenderTexture;
}  // namespace gm

namespace Gearmend {

// The rim chooser after painting: one rim at a time as a turning 3D model drawn by the preview camera into
// a picture on the panel, arrows to browse, its price, and a free choice for a video. Taking a rim moves the
// game on to the next phase.
class RimsShop : public AlphaAnim {
 public:
  static constexpr float PreviewDistance = 2;
  // The preview camera's view of the rim in the picture (degrees).
  static constexpr float PreviewFieldOfView = 34;
  static constexpr int PreviewSize = 640;

  // Raised with the rim taken, bought or free.
  static gm::Event<int> RimBought;

  // Set in the scene: the browse arrows (shaken to draw attention), price texts, the contents shown for a
  // rim to buy or for the car's own (rim 0), and the buy buttons by whether the coins cover the price.
  std::vector<gm::Ref<gm::Transform>> buttons;
  std::vector<gm::Ref<gm::Label>> valueLabels;
  gm::Ref<gm::SceneObject> buyContent, useContent, buyAvailable, buyUnavailable, ads;
  gm::Curve shake = gm::Curve::Linear(0, 0, 1, 0);
  // The picture the preview camera draws the rim into.
  gm::Ref<gm::Image> previewImage;
  // The interface's next phase (taking a rim ends the choice).
  std::function<void()> nextPhase;

  RimsShop();

  void Show();
  void Hide(bool immediate);
  void Change(int delta);
  void Buy();
  void GetFree();
  void SetWheel();
  static void SetLayer(gm::Transform& target, int layer);

  // Rim 0 (the car's own wheels) is free; later rims cost by threes: 1,000, 5,000, 10,000, then 20,000.
  static int Price(int id);
  int id() const { return _id; }
  int value() const { return _value; }
  gm::SceneObject* wheel() const { return _wheel.Get(); }
  const std::shared_ptr<gm::RenderTexture>& texture() const { return _texture; }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  static int WheelsCount();
  void Take(int id);
  void PreviewOn(bool on);
  void Wobble();

  std::vector<AnimationData> _animations;
  gm::Ref<gm::SceneObject> _wheel;
  gm::Vector3 _rotation{0, 270, 0};
  std::shared_ptr<gm::RenderTexture> _texture;
  gm::Color _previewBackground{0, 0, 0, 0};
  int _id = 0;
  int _value = 0;
  bool _previewOn = false;
};

}  // namespace Gearmend
