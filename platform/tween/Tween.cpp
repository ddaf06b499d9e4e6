/*
 * Turns played time into a loop, a progress and finally a value. Advance uses up the delay, adds
 * the rest to elapsed_ and calls Goto, which picks the loop and the time inside it; GotoLoop eases
 * that into the progress given to Apply. Goto takes an absolute time and ignores the delay, so a
 * Sequence can place a nested tween directly.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace gm {

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)), startFrame_(Time::frameCount()) {}

float Tween::TotalDuration() const {
  return loops_ < 0 ? -1.0f : Duration() * static_cast<float>(loops_);
}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(EaseType ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops == 0 ? 1 : loops;
  loopType_ = type;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  hasTarget_ = target != nullptr;
  target_ = target ? std::weak_ptr<LifeToken>(target->Life()) : std::weak_ptr<LifeToken>();
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
  onComplete_ = std::move(action);
  return *this;
}

bool Tween::TargetAlive() const {
  if (!hasTarget_) return true;
  auto life = target_.lock();
  return life && life->alive.load(std::memory_order_acquire);
}

bool Tween::HasTarget(const Object* target) const {
  if (!hasTarget_ || !target) return false;
  auto life = target_.lock();
  return life && life.get() == target->Life().get();
}

bool Tween::IsActive() const {
  return !complete_ && !killed_ && TargetAlive();
}

void Tween::GotoLoop(int loop, float local) {
  float d = Duration();
  float t = d > 0 ? std::clamp(local / d, 0.0f, 1.0f) : 1.0f;
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
  Apply(usesRawTime() ? t : Ease::Evaluate(ease_, t));
}

void Tween::Goto(float seconds) {
  if (!TargetAlive()) {
    killed_ = true;
    return;
  }
  if (!begun_) {
    begun_ = true;
    // Put off until the first Goto, so the start value is read after the delay and after earlier
    // tweens have moved it.
    Begin();
  }
  float d = Duration();
  float total = TotalDuration();
  if (total >= 0) seconds = std::min(seconds, total);
  seconds = std::max(0.0f, seconds);
  int loop = 0;
  float local = seconds;
  if (d > 0) {
    // With d = 1 and three loops, 2.5 seconds is loop 2 at 0.5, and 3.0 is pulled back from loop 3
    // to loop 2 at 1.0.
    loop = static_cast<int>(std::floor(seconds / d));
    // The very end of the last loop belongs to that loop, not to the one after it.
    if (total >= 0 && loop >= loops_) loop = loops_ - 1;
    local = seconds - static_cast<float>(loop) * d;
  } else if (total >= 0) {
    // A zero-length loop has no position inside it, so the last index is used; GotoLoop then takes
    // the progress as 1, or 0 when a Yoyo ends on a backwards loop.
    loop = loops_ - 1;
  }
  GotoLoop(loop, local);
}

void Tween::Finish() {
  complete_ = true;
  // Moved out first, so the action runs once and may set a new onComplete_ without destroying the
  // function being run.
  auto action = std::move(onComplete_);
  onComplete_ = nullptr;
  if (action) action();
}

bool Tween::Advance(float seconds) {
  if (!IsActive()) {
    if (!TargetAlive()) killed_ = true;
    return false;
  }
  if (delayElapsed_ < delay_) {
    delayElapsed_ += seconds;
    if (delayElapsed_ < delay_ - 1e-5f) return true;
    delayElapsed_ = std::max(delayElapsed_, delay_);
    // Time beyond the delay is played in this same call: a delay of 0.5 with 0.48 waited and a
    // 0.05 frame leaves 0.03 to play.
    seconds = delayElapsed_ - delay_;
    delayElapsed_ = delay_;
  }
  elapsed_ += seconds;
  float total = TotalDuration();
  // Frame times summed in floats fall a hair short of the round figure they make.
  if (total >= 0 && elapsed_ >= total - 1e-5f) {
    elapsed_ = total;
    Goto(total);
    if (killed_) return false;
    Finish();
    return false;
  }
  Goto(elapsed_);
  return !killed_;
}

void Tween::Kill(bool complete) {
  if (!IsActive()) {
    if (!TargetAlive()) killed_ = true;
    return;
  }
  if (complete) {
    float total = TotalDuration();
    if (total < 0) {
      // Forever: land on the end of the loop being played.
      float d = Duration();
      total = d > 0 ? (std::floor(elapsed_ / d) + 1) * d : 0;
    }
    elapsed_ = total;
    Goto(total);
    // Set before the action runs, so a Kill from inside it returns at once.
    killed_ = true;
    if (TargetAlive()) {
      auto action = std::move(onComplete_);
      onComplete_ = nullptr;
      if (action) action();
    }
    return;
  }
  killed_ = true;
}

}  // namespace gm
