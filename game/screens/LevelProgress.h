#pragma once
#include "game/screens/AlphaAnim.h"

namespace gm {
class Image;
class Label;
}  // namespace gm

namespace Gearmend {

// After a sale: the experience bar of the level, and the level-up with its "GO" to the next garage.
class LevelProgress : public AlphaAnim {
 public:
  static constexpr const char* Continue = "CONTINUE";
  static constexpr const char* Go = "GO";

  gm::Ref<gm::SceneObject> unlocked, highlight;
  gm::Ref<gm::Image> bar;
  gm::Ref<gm::Label> label, continueLabel;
  gm::Ref<AlphaAnim> continueButton;

  void Show(bool noDelay);
  // The continue button.
  void Hide();
  void SetLevel();
  void UpdateFill(bool immediate);
  void ShowHighlight();
  void LevelUp();

  int level() const { return _level; }
  bool levelUp() const { return _levelUp; }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  float _animationTime = 0;
  int _level = 0, _intValue = -1;
  bool _levelUp = false, _continueShown = false;
};

}  // namespace Gearmend
