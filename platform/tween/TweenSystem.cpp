/*
 * Shares ownership of the started tweens and advances them on each update. Calls into a tween can
 * run callbacks that add or kill others, so the loops making such calls walk a copy of tweens_,
 * which also keeps those tweens alive meanwhile.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"

namespace gm {

TweenSystem& TweenSystem::Get() {
  // Needs a current engine; the callers in Tweens check for one first.
  return Engine::Current()->System<TweenSystem>();
}

void TweenSystem::Add(std::shared_ptr<Tween> tween) {
  if (tween) tweens_.push_back(std::move(tween));
}

int TweenSystem::Kill(const Object* target, bool complete) {
  int n = 0;
  // A copy: a completion may start or kill tweens.
  auto all = tweens_;
  for (auto& t : all)
    if (!t->nested() && t->IsActive() && t->HasTarget(target)) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

void TweenSystem::KillAll(bool complete) {
  auto all = tweens_;
  for (auto& t : all)
    if (!t->nested()) t->Kill(complete);
}

int TweenSystem::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const auto& t) { return !t->nested() && t->IsActive(); }));
}

void TweenSystem::OnUpdate() {
  int64_t frame = Time::frameCount();
  float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
  auto all = tweens_;
  for (auto& t : all) {
    if (t->nested() || !t->IsActive()) continue;
    // Otherwise a tween made earlier in this frame would be advanced by time that passed before it
    // existed.
    if (t->startFrame() >= frame) continue;  // made this frame: plays from the next
    t->Advance(t->unscaledTime() ? unscaled : scaled);
  }
  // Filters the live list, not the copy, so tweens added by callbacks during the loop stay.
  std::erase_if(tweens_, [](const auto& t) { return t->nested() || !t->IsActive(); });
}

}  // namespace gm
