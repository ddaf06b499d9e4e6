#pragma once
#include <array>
#include <functional>
#include <vector>

#include "game/screens/AlphaAnim.h"

namespace gm {
class Image;
class Label;
class RectTransform;
}  // namespace gm

namespace Gearmend {

// The end-of-car screen: the precision bar counting up with its stars, the measured power, and after the
// offers the two reward buttons (the multiplied one for a rewarded video). The camera turns about the car.
class Summary : public AlphaAnim {
 public:
  static constexpr float KilowattFactor = 0.735499f;

  std::vector<gm::Ref<gm::SceneObject>> stars;
  std::vector<gm::Ref<gm::RectTransform>> precisionThresholds;
  std::vector<gm::Ref<gm::Label>> precisionLabels;
  gm::Ref<gm::SceneObject> normalButton, multipliedButton, powerContainer;
  gm::Ref<gm::Transform> rays;
  gm::Ref<gm::Image> precisionBar;
  gm::Ref<gm::Label> precisionLabel, multiplier, multipliedReward, multipliedExp, normalReward, normalExp,
      powerHP, powerKW;

  void Show(float precision, int power, std::function<void()> onComplete);
  void Hide(bool immediate, std::function<void()> onComplete);
  // The reward buttons; a second press while the sale runs does nothing.
  void Sell(bool multiplied);
  void SetRewardButtons();
  void SetComplete();
  static int ConvertToKW(int hp);

  int shownPercent() const { return _intValue; }
  const std::vector<bool>& starAchieved() const { return _starAchieved; }

 protected:
  void OnUpdate() override;

 private:
  void UpdateFill(bool immediate);

  std::vector<bool> _starAchieved;
  std::array<gm::Vector3, 2> _rotations{gm::Vector3(10, 90, 0), gm::Vector3(10, 270, 0)};
  std::array<gm::Vector3, 2> _positions{gm::Vector3(-4, 1, 0), gm::Vector3(4, 1, 0)};
  std::function<void()> _onComplete;
  float _precision = 0, _fill = 0, _rotationSpeed = 150, _angle = 0, _completeAt = -1;
  int _intPrecision = 0, _intValue = -1;
  bool _selling = false;
};

}  // namespace Gearmend
