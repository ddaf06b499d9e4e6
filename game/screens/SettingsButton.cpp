/*
 * Slides a panel and its labels in and out with two tween sequences, and starting either one first
 * stops both. The shown flag flips when a slide starts, not when it ends, so a toggle in mid-slide
 * turns the movement round from where things stand. HidePanel acts only on an open panel, and
 * SetActive uses it before the base class deals with the button itself.
 */
#include "game/screens/SettingsButton.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"

namespace Gearmend {

void SettingsButton::Stop(std::shared_ptr<gm::Sequence>& sequence) {
  if (sequence && sequence->IsActive()) sequence->Kill();
  sequence.reset();
}

void SettingsButton::Show() {
  gm::Transform* p = panel.Get();
  if (!p) return;
  p->sceneObject().SetActive(true);
  // A closing slide left running would keep pulling the panel back and switch it off at its end.
  Stop(_hiding);
  Stop(_showing);
  _showing = gm::Tweens::Sequence();
  _showing->Append(gm::Tweens::Move(*p, shownPosition, showingDuration));
  bool first = true;
  for (auto& l : labels) {
    if (!l) continue;
    auto move = gm::Tweens::Move(*l, labelShownPosition, labelShowingDuration);
    if (first)
      _showing->Append(move);
    else
      _showing->Join(move);
    first = false;
  }
  _showing->SetTarget(this);
  _shown = true;
}

void SettingsButton::Hide() {
  gm::Transform* p = panel.Get();
  if (!p) return;
  Stop(_showing);
  Stop(_hiding);
  _hiding = gm::Tweens::Sequence();
  bool first = true;
  for (auto& l : labels) {
    if (!l) continue;
    auto move = gm::Tweens::Move(*l, labelHiddenPosition, labelShowingDuration);
    if (first)
      _hiding->Append(move);
    else
      _hiding->Join(move);
    first = false;
  }
  _hiding->Append(gm::Tweens::Move(*p, hiddenPosition, showingDuration));
  // The callback runs only after both slides, so it looks the panel up again through a Ref.
  gm::Ref<gm::Transform> ref(p);
  _hiding->AppendCallback([ref] {
    if (gm::Transform* t = ref.Get()) t->sceneObject().SetActive(false);
  });
  _hiding->SetTarget(this);
  _shown = false;
}

void SettingsButton::ToggleSettings() {
  if (_shown)
    Hide();
  else
    Show();
}

void SettingsButton::HidePanel() {
  if (_shown) Hide();
}

void SettingsButton::SetActive(bool active, bool immediate, std::function<void()> onComplete) {
  if (!active) HidePanel();
  AlphaAnim::SetActive(active, immediate, std::move(onComplete));
}

void SettingsButton::OnDestroy() {
  Stop(_showing);
  Stop(_hiding);
}

}  // namespace Gearmend
