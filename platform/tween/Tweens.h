#pragma once
#include <functional>
#include <memory>

#include "platform/math/MathTypes.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace gm {

class Object;
class Transform;

// Makes tweens and starts them on the current engine (they play from the next frame). Tweens of a
// transform are bound to it: destroying it stops them. The start value is read when a tween first plays,
// so a tween appended to a sequence starts from where the one before it left the value.
//
//   auto s = Tweens::Sequence();
//   s->Append(Tweens::Scale(t, 1.2f, 0.1f)).Append(Tweens::Scale(t, 1.0f, 0.1f)).AppendCallback(done);
//   Tweens::PunchScale(coins, {0.3f, 0.3f, 0}, 0.4f);
//   Tweens::Kill(&t);   // every tween of t
class Tweens {
 public:
  static std::shared_ptr<Tween> Float(std::function<float()> get, std::function<void(float)> set, float to,
                                      float duration);
  static std::shared_ptr<Tween> Vector(std::function<Vector3()> get, std::function<void(Vector3)> set,
                                       Vector3 to, float duration);
  // Local position (an interface rectangle's anchored position follows it), local scale, local rotation
  // (the short way).
  static std::shared_ptr<Tween> Move(Transform& t, Vector3 to, float duration);
  static std::shared_ptr<Tween> Scale(Transform& t, Vector3 to, float duration);
  static std::shared_ptr<Tween> Scale(Transform& t, float to, float duration);
  static std::shared_ptr<Tween> Rotate(Transform& t, Quaternion to, float duration);
  // The scale swings about its value by punch, vibrato times over the duration, dying away to rest where
  // it began; elasticity (0..1) scales the swings back past the start.
  static std::shared_ptr<Tween> PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 6,
                                           float elasticity = 1);
  // A callback after a delay.
  static std::shared_ptr<Tween> DelayedCall(float seconds, std::function<void()> action);
  static std::shared_ptr<gm::Sequence> Sequence();

  // Kills the free-standing tweens bound to target (see TweenSystem::Kill).
  static int Kill(const Object* target, bool complete = false);
  // The offset a punch has at progress t (0..1), for one axis of amplitude 1.
  static float PunchOffset(float t, int vibrato, float elasticity);
};

}  // namespace gm
