/*
 * Keeps one badge state for the HUD's daily quests button and plays its animation. The flag lives
 * outside the component, so a button enabled later shows the state set before it existed. Setting
 * the state writes the flag, makes the indicator opaque or transparent, and starts or stops the
 * punch. A click opens the window through the quests instance, then clears the badge.
 */
#include "game/daily/DailyQuestsButton.h"

#include <cmath>

#include "game/daily/DailyQuests.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

namespace Gearmend {

namespace {
gm::Ref<DailyQuestsButton> current;
bool shown = false;
const bool registered = gm::StaticRegistry::Register([] {
  current.Reset();
  shown = false;
});
}  // namespace

void DailyQuestsButton::ShowNotification(bool show) {
  shown = show;
  if (DailyQuestsButton* b = current.Get()) b->SetNotificationActive(show);
}

bool DailyQuestsButton::showNotyfication() {
  return shown;
}

DailyQuestsButton* DailyQuestsButton::Current() {
  return current.Get();
}

void DailyQuestsButton::OnCreate() {
  current = this;
  if (indicator) _badgeScale = indicator->transform().localScale();
}

void DailyQuestsButton::OnEnable() {
  SetNotificationActive(shown);
}

void DailyQuestsButton::OnDestroy() {
  // Only the registered button clears the reference, so destroying an older one leaves its
  // replacement in place.
  if (current.Get() == this) current.Reset();
}

void DailyQuestsButton::OnClick() {
  if (DailyQuests* q = DailyQuests::Instance()) q->ShowWindow();
  ShowNotification(false);
}

void DailyQuestsButton::SetNotificationActive(bool active) {
  shown = active;
  if (!indicator) return;
  gm::Color c = indicator->color();
  c.a = active ? 1.0f : 0.0f;
  indicator->SetColor(c);
  if (active)
    Punch();
  else
    KillPunch();
}

void DailyQuestsButton::Punch() {
  if (_punch.IsRunning() || !isActiveAndEnabled()) return;
  _punch = StartRoutine(PunchLoop());
}

void DailyQuestsButton::KillPunch() {
  StopRoutine(_punch);
  _punch = {};
  if (indicator) indicator->transform().SetLocalScale(_badgeScale);
}

// Wait, then a damped shake of the badge's scale (10 vibrations over punchTime), for ever.
gm::Routine DailyQuestsButton::PunchLoop() {
  for (;;) {
    co_await gm::WaitRealSeconds(interval);
    const float start = gm::Time::realtimeSinceStartup();
    for (float t = 0; t < punchTime; t = gm::Time::realtimeSinceStartup() - start) {
      if (!indicator) co_return;
      const float k = t / punchTime;
      // The sine swings ten times while (1 - k) fades it to zero: at k = 0.25 it is 1 * 0.75, so a
      // punchScale of 0.5 adds 0.375.
      const float wave = std::sin(k * 10 * 3.14159265f) * (1 - k);
      indicator->transform().SetLocalScale(_badgeScale + punchScale * wave);
      co_await gm::NextFrame();
    }
    if (indicator) indicator->transform().SetLocalScale(_badgeScale);
  }
}

}  // namespace Gearmend
