#pragma once
#include <string>
#include <vector>

#include "game/screens/ProgressPanel.h"

namespace gm {
class Label;
}  // namespace gm

namespace Gearmend {

// After a sale: the bar of games towards the next tool, and the tool itself turning when it unlocks.
class ToolProgress : public ProgressPanel {
 public:
  std::vector<gm::Ref<gm::SceneObject>> tools;  // one preview per unlockable tool
  std::vector<std::string> names;
  std::vector<float> speeds;  // degrees per second
  gm::Ref<gm::SceneObject> progress, locked, rays;
  gm::Ref<gm::Label> nameLabel, progressLabel;

  void Show();
  // The continue button.
  void Hide();
  void UpdateFill(bool immediate) override;
  void ShowToolPreview();
  void ToolUnlocked();

  int id() const { return _id; }
  bool toolUnlocked() const { return _toolUnlocked; }

 protected:
  void Arrived() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  int _id = 0, _count = 0, _target = 1;
  bool _toolUnlocked = false, _previewShown = false;
};

}  // namespace Gearmend
