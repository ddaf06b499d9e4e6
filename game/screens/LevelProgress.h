#pragma once
#include "game/screens/ProgressPanel.h"

namespace gm {
class Label;
}  // namespace gm

namespace Gearmend {

// After a sale: the experience bar of the level, and the level-up with its "GO" to the next garage.
class LevelProgress : public ProgressPanel {
 public:
  static constexpr const char* Continue = "CONTINUE";
  static constexpr const char* Go = "GO";

  gm::Ref<gm::SceneObject> highlight;
  gm::Ref<gm::Label> label, continueLabel;

  void Show(bool noDelay);
  // The continue button.
  void Hide();
  void SetLevel();
  void UpdateFill(bool immediate) override;
  void ShowHighlight();
  void LevelUp();

  int level() const { return _level; }
  bool levelUp() const { return _levelUp; }

 protected:
  void Arrived() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  int _level = 0;
  bool _levelUp = false;
};

}  // namespace Gearmend
