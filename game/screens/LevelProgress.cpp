#include "game/screens/LevelProgress.h"

#include <cmath>

#include "game/core/Manager.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace Gearmend {

namespace {
void SetShown(const gm::Ref<gm::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void LevelProgress::Show(bool noDelay) {
  if (continueLabel) continueLabel->SetText(Continue);
  if (noDelay) SetLevel();
  UpdateFill(noDelay);
  if (continueButton) continueButton->SetActiveImmediate(false);
  _continueShown = false;
  _levelUp = false;
  SetShown(unlocked, false);
  SetShown(highlight, false);
  if (highlight)
    for (gm::Graphic* g : highlight->GetComponentsInChildren<gm::Graphic>(true))
      g->SetColor(gm::Color::White());
  _animationTime = gm::Time::time() + 0.5f;
  SetActive(true, false, {});
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
  Manager::OnLevelUp.Add(this, &LevelProgress::LevelUp);
}

void LevelProgress::SetLevel() {
  _level = Manager::Level();
  _intValue = -1;
}

void LevelProgress::UpdateFill(bool immediate) {
  const std::vector<int>& t = UserInterface::ExpThresholds();
  if (t.empty() || !bar) return;
  int level = std::clamp(_level, 0, static_cast<int>(t.size()) - 1);
  float lower = level == 0 ? 0.0f : static_cast<float>(t[level - 1]);
  float span = static_cast<float>(t[level]) - lower;
  float f = span > 0 ? gm::Mathf::Clamp01((static_cast<float>(Manager::Exp().Value()) - lower) / span) : 1.0f;
  float fill = immediate ? f : gm::Mathf::Lerp(bar->fillAmount(), f, gm::Time::deltaTime() * 5);
  if (std::abs(f - fill) < 0.005f) fill = f;
  bar->SetFillAmount(fill);
  if (std::abs(f - fill) >= 0.005f) {
    Manager::Vibrate();
  } else if (!_continueShown) {
    _continueShown = true;
    if (continueButton) continueButton->SetActive(true, false, {});
    if (_levelUp) ShowHighlight();
  }
  int value = static_cast<int>(std::lround(fill * 100));
  if (value != _intValue) {
    _intValue = value;
    if (label) label->SetText(std::to_string(value) + "%");
  }
}

void LevelProgress::LevelUp() {
  if (continueLabel) continueLabel->SetText(Go);
  if (unlocked) unlocked->transform().SetLocalScale(gm::Vector3(1.5f));
  _levelUp = true;
  if (_continueShown) ShowHighlight();
}

void LevelProgress::ShowHighlight() {
  SetShown(unlocked, true);
  SetShown(highlight, true);
}

void LevelProgress::OnUpdate() {
  float dt = gm::Time::deltaTime();
  if (unlocked) {
    gm::Vector3 s = unlocked->transform().localScale();
    unlocked->transform().SetLocalScale(s + (gm::Vector3(1) - s) * gm::Mathf::Clamp01(dt * 15));
  }
  if (highlight && highlight->activeSelf())
    for (gm::Graphic* g : highlight->GetComponentsInChildren<gm::Graphic>()) {
      gm::Color c = g->color();
      c.a = gm::Mathf::Lerp(c.a, 0, 2 * dt);
      g->SetColor(c);
    }
  if (gm::Time::time() >= _animationTime && Active()) UpdateFill(false);
}

void LevelProgress::Hide() {
  // A second press while the panel fades out does nothing.
  if (!Active()) return;
  bool levelUp = _levelUp;
  if (levelUp) Manager::LoadLevel();
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
  if (UserInterface* ui = UserInterface::Find()) ui->ConfirmProgress(levelUp);
}

void LevelProgress::OnDestroy() {
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
}

}  // namespace Gearmend
