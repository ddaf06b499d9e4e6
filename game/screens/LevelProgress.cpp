/*
 * Fills the experience bar inside the current level's range and stages a level-up while the panel
 * is up. Show resets the look, starts the bar and listens to Manager::OnLevelUp; the event only
 * sets a flag and the button text, and the highlight follows once the bar has arrived or the
 * continue button is out. Hide reads the flag to decide whether the next level loads, then hands
 * it to UserInterface::ConfirmProgress.
 */
#include "game/screens/LevelProgress.h"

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
  // Without noDelay the level captured earlier stays, so the bar keeps filling in that level's
  // range even if Manager::Level() has moved on.
  if (noDelay) SetLevel();
  UpdateFill(noDelay);
  StartProgress();
  _levelUp = false;
  SetShown(unlocked, false);
  SetShown(highlight, false);
  // OnUpdate fades these graphics towards zero alpha, so they need full colour again before the
  // next level-up.
  if (highlight)
    for (gm::Graphic* g : highlight->GetComponentsInChildren<gm::Graphic>(true))
      g->SetColor(gm::Color::White());
  SetActive(true, false, {});
  // Removing first keeps a single subscription when Show runs again without a Hide between.
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
  Manager::OnLevelUp.Add(this, &LevelProgress::LevelUp);
}

void LevelProgress::SetLevel() {
  _level = Manager::Level();
  _intValue = -1;
}

// Thresholds are cumulative: with {100, 250}, level 1 and 175 experience the fill is (175 - 100) /
// 150 = 0.5. A level past the table uses its last range, and an empty range counts as full.
void LevelProgress::UpdateFill(bool immediate) {
  const std::vector<int>& t = UserInterface::ExpThresholds();
  if (t.empty() || !bar) return;
  int level = std::clamp(_level, 0, static_cast<int>(t.size()) - 1);
  float lower = level == 0 ? 0.0f : static_cast<float>(t[level - 1]);
  float span = static_cast<float>(t[level]) - lower;
  float f = span > 0 ? gm::Mathf::Clamp01((static_cast<float>(Manager::Exp().Value()) - lower) / span) : 1.0f;
  MoveFill(f, immediate, label.Get());
}

void LevelProgress::Arrived() {
  if (_levelUp) ShowHighlight();
}

void LevelProgress::LevelUp() {
  if (continueLabel) continueLabel->SetText(Go);
  PopUnlocked();
  _levelUp = true;
  // If the bar is still moving, Arrived shows the highlight later, because the flag is already
  // set.
  if (ContinueShown()) ShowHighlight();
}

void LevelProgress::ShowHighlight() {
  SetShown(unlocked, true);
  SetShown(highlight, true);
}

void LevelProgress::OnUpdate() {
  float dt = gm::Time::deltaTime();
  if (highlight && highlight->activeSelf())
    for (gm::Graphic* g : highlight->GetComponentsInChildren<gm::Graphic>()) {
      gm::Color c = g->color();
      c.a = gm::Mathf::Lerp(c.a, 0, 2 * dt);
      g->SetColor(c);
    }
  ProgressPanel::OnUpdate();
}

void LevelProgress::Hide() {
  // A second press while the panel fades out does nothing.
  if (!Active()) return;
  // Read before LoadLevel, so ConfirmProgress gets the state as it was at the press.
  bool levelUp = _levelUp;
  if (levelUp) Manager::LoadLevel();
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
  if (UserInterface* ui = UserInterface::Find()) ui->ConfirmProgress(levelUp);
}

void LevelProgress::OnDestroy() {
  Manager::OnLevelUp.Remove(this, &LevelProgress::LevelUp);
}

}  // namespace Gearmend
