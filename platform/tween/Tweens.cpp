/*
 * Builds tweens out of two closures: one stores the start value when play begins, the other blends
 * from it to the end value at each progress. Make wraps them in a FunctionTween, binds the target
 * if there is one, and Start hands the tween to the TweenSystem. Setters chained in the same frame
 * still take effect, because the system does not advance a tween in the frame it was made.
 */
#include "platform/tween/Tweens.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenSystem.h"

namespace gm {

namespace {

// A tween of any value through a start reader and a setter taking the progress.
class FunctionTween : public Tween {
 public:
  FunctionTween(float duration, std::function<void()> begin, std::function<void(float)> apply)
      : Tween(duration), begin_(std::move(begin)), apply_(std::move(apply)) {}

 protected:
  void Begin() override {
    if (begin_) begin_();
  }
  void Apply(float p) override {
    if (apply_) apply_(p);
  }

 private:
  std::function<void()> begin_;
  std::function<void(float)> apply_;
};

std::shared_ptr<Tween> Start(std::shared_ptr<Tween> t) {
  // Without an engine the tween is still returned, but nothing plays it unless the caller does.
  if (Engine::Current()) TweenSystem::Get().Add(t);
  return t;
}

std::shared_ptr<Tween> Make(float duration, std::function<void()> begin, std::function<void(float)> apply,
                            const Object* target) {
  auto t = std::make_shared<FunctionTween>(duration, std::move(begin), std::move(apply));
  if (target) t->SetTarget(target);
  return Start(t);
}

}  // namespace

std::shared_ptr<Tween> Tweens::Float(std::function<float()> get, std::function<void(float)> set, float to,
                                     float duration) {
  // Shared by both closures: the first writes the start value and the second reads it on each
  // step.
  auto from = std::make_shared<float>(0);
  return Make(
      duration, [get, from] { *from = get ? get() : 0; },
      [set, from, to](float p) {
        // From 2 to 10 at p = 0.25 this sets 4. An overshooting ease passes p above 1 or below 0,
        // which carries the value beyond either end.
        if (set) set(*from + (to - *from) * p);
      },
      nullptr);
}

std::shared_ptr<Tween> Tweens::Vector(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                      Vector3 to, float duration) {
  auto from = std::make_shared<Vector3>(0);
  return Make(
      duration, [get, from] { *from = get ? get() : Vector3(0); },
      [set, from, to](float p) {
        if (set) set(*from + (to - *from) * p);
      },
      nullptr);
}

std::shared_ptr<Tween> Tweens::Move(Transform& t, Vector3 to, float duration) {
  auto from = std::make_shared<Vector3>(0);
  // A raw pointer is enough because the tween is bound to t: once t is destroyed, Goto returns
  // before calling either closure.
  Transform* tr = &t;
  return Make(
      duration, [tr, from] { *from = tr->localPosition(); },
      [tr, from, to](float p) { tr->SetLocalPosition(*from + (to - *from) * p); }, &t);
}

std::shared_ptr<Tween> Tweens::Scale(Transform& t, Vector3 to, float duration) {
  auto from = std::make_shared<Vector3>(0);
  Transform* tr = &t;
  return Make(
      duration, [tr, from] { *from = tr->localScale(); },
      [tr, from, to](float p) { tr->SetLocalScale(*from + (to - *from) * p); }, &t);
}

std::shared_ptr<Tween> Tweens::Scale(Transform& t, float to, float duration) {
  return Scale(t, Vector3(to, to, to), duration);
}

std::shared_ptr<Tween> Tweens::Rotate(Transform& t, Quaternion to, float duration) {
  auto from = std::make_shared<Quaternion>(1, 0, 0, 0);
  Transform* tr = &t;
  return Make(
      duration, [tr, from] { *from = tr->localRotation(); },
      [tr, from, to](float p) { tr->SetLocalRotation(glm::slerp(*from, to, p)); }, &t);
}

float Tweens::PunchOffset(float t, int vibrato, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  // Vibrato counts half waves, alternately outward and back. With vibrato 6 and elasticity 0.5, t
  // = 0.25 gives sin(1.5 pi) = -1, halved to -0.5, then faded by 0.75 to -0.375.
  float swing = std::sin(t * static_cast<float>(std::max(1, vibrato)) * 3.14159265f);
  // Elasticity 0 removes the backward swings and leaves pauses in their place.
  if (swing < 0) swing *= std::clamp(elasticity, 0.0f, 1.0f);
  return swing * (1 - t);
}

std::shared_ptr<Tween> Tweens::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato,
                                          float elasticity) {
  auto base = std::make_shared<Vector3>(0);
  Transform* tr = &t;
  auto tween = Make(
      duration, [tr, base] { *base = tr->localScale(); },
      [tr, base, punch, vibrato, elasticity](float p) {
        tr->SetLocalScale(*base + punch * PunchOffset(p, vibrato, elasticity));
      },
      &t);
  // PunchOffset already shapes the motion over plain time; the default OutQuad would crowd the
  // swings into the beginning.
  tween->SetEase(EaseType::Linear);
  return tween;
}

std::shared_ptr<Tween> Tweens::DelayedCall(float seconds, std::function<void()> action) {
  // With no duration the total is 0, so the tween completes in the same Advance that uses up its
  // delay, and that runs the action.
  auto t = Make(0, nullptr, nullptr, nullptr);
  t->SetDelay(seconds).OnComplete(std::move(action));
  return t;
}

std::shared_ptr<gm::Sequence> Tweens::Sequence() {
  auto s = std::make_shared<gm::Sequence>();
  // Fill the sequence in the frame it is made: while empty and without a delay its total is 0, so
  // its first Advance would finish it.
  Start(s);
  return s;
}

int Tweens::Kill(const Object* target, bool complete) {
  return Engine::Current() ? TweenSystem::Get().Kill(target, complete) : 0;
}

}  // namespace gm
