#pragma once
#include <vector>

#include "game/core/BaseObject.h"
#include "game/core/Services.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
class Label;
class RectTransform;
}  // namespace gm

namespace Gearmend {

class BaseChangePosition;
class Parameter;

// One upgrade button between cars: buys the next level of its parameter for coins, or, while it is the
// panel's video offer, for a rewarded video. A bought level flashes the button and sends up a level-up
// marker.
class ParameterButton : public BaseObject {
 public:
  enum class Type { Polishing = 0, Painting = 1, Earnings = 2 };

  // A flashing or rising element of the button and its rest positions.
  struct ObjectContainer {
    gm::Ref<gm::SceneObject> object;
    gm::Ref<gm::RectTransform> rect;
    gm::Ref<gm::Image> image;
    gm::Ref<gm::Label> label;
    gm::Vector2 defaultPosition{0, 0}, offsetedPosition{0, 0};
    void Wrap(gm::SceneObject* o);
    void SetActive(bool active);
  };

  static constexpr const char* LevelText = "LEVEL ";
  // The marker rises this fast and starts fading this far up.
  static constexpr float RiseSpeed = 200, FadeHeight = 100;

  // Set in the scene.
  std::vector<gm::Ref<gm::Label>> costLabels;
  gm::Ref<gm::SceneObject> availableVariant, unavailableVariant, adsVariant;
  gm::Ref<gm::SceneObject> highlight, levelUp;
  gm::Ref<gm::Label> levelLabel;
  Type type = Type::Polishing;

  void Clicked();
  void UpdateData(bool ads);
  void ShowUpgrade();
  void VideoCallback(VideoResult result);
  void OnPositionChanded(gm::Vector2 offset);

  bool Affordable();
  Gearmend::Parameter& Parameter();
  bool Ads() const { return _ads; }
  bool AnimationInProgress() const { return _animationInProgress; }
  Video::Placement Placement() const { return static_cast<Video::Placement>(static_cast<int>(type) + 4); }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Wrap();
  void HideUpgrade();

  Gearmend::Parameter* _parameter = nullptr;
  ObjectContainer _highlight, _levelUp;
  bool _wrapped = false;
  gm::Color _highlightActive{1, 1, 1, 1}, _highlightInactive{1, 1, 1, 0};
  bool _animationInProgress = false, _ads = false;
  gm::Ref<BaseChangePosition> _positionChanger;
  uint64_t _positionSubscription = 0;
};

}  // namespace Gearmend
