#pragma once
#include <string>
#include <vector>

#include "game/screens/AlphaAnim.h"

namespace gm {
class Image;
class Label;
}  // namespace gm

namespace Gearmend {

// After a sale: the bar of games towards the next tool, and the tool itself turning when it unlocks.
class ToolProgress : public AlphaAnim {
 public:
  std::vector<gm::Ref<gm::SceneObject>> tools;  // one preview per unlockable tool
  std::vector<std::string> names;
  std::vector<float> speeds;  // degrees per second
  gm::Ref<gm::SceneObject> progress, locked, unlocked, rays;
  gm::Ref<gm::Image> bar;
  gm::Ref<gm::Label> nameLabel, progressLabel;
  gm::Ref<AlphaAnim> continueButton;

  void Show();
  // The continue button.
  void Hide();
  void UpdateFill(bool immediate);
  void ShowToolPreview();
  void ToolUnlocked();

  int id() const { return _id; }
  bool toolUnlocked() const { return _toolUnlocked; }

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  float _animationTime = 0;
  int _id = 0, _count = 0, _target = 1, _intValue = -1;
  bool _toolUnlocked = false, _continueShown = false, _previewShown = false;
};

}  // namespace Gearmend
