/*
 * Shows after a sale how far the games played have come towards the next tool. Show picks the tool
 * and its range of games, draws the bar as it stood before the sale and starts the base panel's
 * progress, which UpdateFill steers to the new value. The tool's preview needs both the unlock
 * event and the end of the bar's run, so Arrived and ToolUnlocked each check for the other. Hide
 * drops the subscription and reports to the user interface whether a tool was unlocked.
 */
#include "game/screens/ToolProgress.h"

#include "game/core/CameraContainer.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace Gearmend {

namespace {
const std::vector<int>& ToolThresholds() {
  static const std::vector<int> none;
  Config* c = Manager::Config();
  return c ? c->toolThresholds : none;
}
void SetShown(const gm::Ref<gm::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void ToolProgress::Show() {
  const std::vector<int>& u = ToolThresholds();
  // Index into tools, names and speeds: with 2 tools owned the next one is entry 0.
  _id = Manager::ToolCount().Value() - 2;
  int last = static_cast<int>(u.size()) - 1;
  int id = std::clamp(_id, 0, std::max(0, last));
  // Progress is counted from the previous threshold. With thresholds 3 and 8, id 1 and 4 games
  // played, _count is 1 and _target 5: the bar stands at 0.2 and then moves to 2 / 5 = 0.4.
  int lower = id == 0 || u.empty() ? 0 : u[id - 1];
  _count = Manager::GameCount().Value() - lower;
  // At least 1, since _target is a divisor here and in UpdateFill.
  _target = u.empty() ? 1 : std::max(1, u[id] - lower);
  if (bar) bar->SetFillAmount(static_cast<float>(_count) / static_cast<float>(_target));
  _count += 1;  // the car just sold
  SetShown(progress, true);
  StartProgress();
  _previewShown = false;
  _toolUnlocked = false;
  _intValue = -1;
  SetShown(locked, true);
  SetShown(unlocked, false);
  SetShown(rays, false);
  for (auto& t : tools) SetShown(t, false);
  SetActive(true, false, {});
  // Removed before it is added, so repeated Show calls leave a single subscription.
  Manager::OnToolUnlock.Remove(this, &ToolProgress::ToolUnlocked);
  Manager::OnToolUnlock.Add(this, &ToolProgress::ToolUnlocked);
}

void ToolProgress::UpdateFill(bool immediate) {
  MoveFill(gm::Mathf::Clamp01(static_cast<float>(_count) / static_cast<float>(_target)), immediate,
           progressLabel.Get());
}

void ToolProgress::Arrived() {
  if (_toolUnlocked) ShowToolPreview();
}

void ToolProgress::ToolUnlocked() {
  PopUnlocked();
  _toolUnlocked = true;
  if (ContinueShown()) ShowToolPreview();
}

void ToolProgress::ShowToolPreview() {
  // Keeps the camera and labels from being switched twice for one unlock.
  if (_previewShown) return;
  _previewShown = true;
  if (auto* cam = Manager::Camera()) cam->SetElementPreview(true, true);
  SetShown(progress, false);
  if (nameLabel && _id >= 0 && _id < static_cast<int>(names.size())) nameLabel->SetText(names[_id]);
  if (_id >= 0 && _id < static_cast<int>(tools.size())) SetShown(tools[_id], true);
  SetShown(locked, false);
  SetShown(unlocked, true);
  SetShown(rays, true);
}

void ToolProgress::OnUpdate() {
  float dt = gm::Time::deltaTime();
  if (_id >= 0 && _id < static_cast<int>(tools.size()) && tools[_id] && tools[_id]->activeSelf()) {
    // A tool without an entry in speeds turns at 90 degrees per second.
    float speed = _id < static_cast<int>(speeds.size()) ? speeds[_id] : 90;
    tools[_id]->transform().Rotate(gm::Vector3(0, speed * dt, 0));
  }
  if (rays) rays->transform().Rotate(gm::Vector3(0, 0, -45 * dt));
  ProgressPanel::OnUpdate();
}

void ToolProgress::Hide() {
  // A second press while the panel fades out does nothing.
  if (!Active()) return;
  if (_id >= 0 && _id < static_cast<int>(tools.size())) SetShown(tools[_id], false);
  if (auto* cam = Manager::Camera()) cam->SetElementPreview(false, false);
  Manager::OnToolUnlock.Remove(this, &ToolProgress::ToolUnlocked);
  if (UserInterface* ui = UserInterface::Find()) ui->ConfirmProgress(_toolUnlocked);
}

void ToolProgress::OnDestroy() {
  // Covers a panel destroyed while shown, before Hide could unsubscribe it.
  Manager::OnToolUnlock.Remove(this, &ToolProgress::ToolUnlocked);
}

}  // namespace Gearmend
