#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/core/AnimationData.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"

namespace gm {
class RectTransform;
class ScrollView;
}  // namespace gm

namespace Gearmend {

class ObjectButton;
class ObjectData;
class Scroller;

// The car shop after each sale: a vertical list with one button per car of the catalogue. When it opens it
// binds every button to its car, scrolls to the car the player most likely wants next and shakes it.
class ObjectsShop : public AlphaAnim {
 public:
  static constexpr const char* CarButtonPath = "UI/car_button";
  static constexpr const char* DailyCarButtonPath = "UI/daily_car_button";
  static constexpr const char* BeginFocusName = "BeginFocus";
  // Space between the list's buttons and around them.
  static constexpr float Spacing = 30;
  static constexpr float FocusDelay = 0.2f;

  // Set in the scene.
  gm::Ref<gm::RectTransform> container;
  gm::Ref<gm::ScrollView> scroller;
  // The list's drag notifier (stops the automatic scroll); optional.
  gm::Ref<Scroller> dragNotifier;
  gm::Curve shake = gm::Curve::Linear(0, 0, 1, 0);

  void Show(std::function<void()> onComplete);
  void Hide(bool immediate);
  void BeginFocus();
  void EndFocus();
  void UpdateButtons();
  static std::string GetButtonPath(ObjectData& data);

  int targetIndex() const { return _targetIndex; }
  bool focusing() const { return _focus; }
  bool shaking() const { return _animation.IsPlaying(); }
  // The list's vertical position the focus moves to (1 = top); the top for a list of one car.
  float FocusTarget() const;
  const std::vector<gm::Ref<ObjectButton>>& buttons() const { return _buttons; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::vector<gm::Ref<ObjectButton>> _buttons;
  AnimationData _animation;
  int _targetIndex = 0;
  bool _focus = false;
  float _focusAt = -1;
  uint64_t _dragSubscription = 0;
};

}  // namespace Gearmend
