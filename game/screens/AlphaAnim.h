#pragma once
#include <functional>
#include <optional>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class PanelGroup;
}

namespace Gearmend {

// The fading panel that most screens derive from: shows and hides its object by fading the panel group's
// opacity on unscaled real time. The group catches touches exactly while the panel is logically shown.
class AlphaAnim : public BaseObject {
 public:
  // Seconds of a full fade from 0 to 1 or back.
  float duration = 0.15f;

  // Shows or hides the panel, by a fade unless immediate. onComplete replaces any stored action and runs
  // once when this (or, when nothing needs to change, the next) fade or immediate switch ends.
  virtual void SetActive(bool active, bool immediate = false, std::function<void()> onComplete = {});
  // Opacity 1 or 0 and the object's activity at once, then the stored action runs.
  void SetActiveImmediate(bool active);

  // The logical visibility; while never set, whether the object is active.
  bool Active();
  void Active(bool value) { SetActive(value, false, {}); }
  bool AnimInProgress() const { return _animInProgress; }
  gm::Vector3 Position();
  void Position(const gm::Vector3& value);
  // The panel's group, added when the object has none.
  gm::PanelGroup* group();

 protected:
  void OnDisable() override;

 private:
  gm::Routine Fade(bool show);
  void StopFade();

  gm::Ref<gm::PanelGroup> _group;
  std::function<void()> _onComplete;
  std::optional<bool> _active;
  bool _animInProgress = false;
  float _startTime = 0;
  float _startAlpha = 0;
  float _targetAlpha = 0;
  float _targetDuration = 0;
  gm::RoutineHandle _fade;
};

}  // namespace Gearmend
