#pragma once
#include <functional>
#include <memory>

#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace gm {

class Sequence;

enum class LoopType { Restart, Yoyo };

// An animation of a value over engine time. A tween made by Tweens plays from the frame after it was made,
// on scaled engine time unless told otherwise, and ends by itself after its loops; put in a Sequence it is
// played by the sequence instead. A tween bound to a target object stops, without touching it again, when
// that object is destroyed. Setters return the tween so they chain.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Seconds of one loop (without the delay).
  virtual float Duration() const { return duration_; }
  // Seconds of every loop, or a negative number when it loops forever.
  float TotalDuration() const;

  Tween& SetDelay(float seconds);
  Tween& SetEase(EaseType ease);
  // loops < 0: forever. Yoyo plays every other loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUnscaledTime(bool unscaled);
  Tween& SetTarget(const Object* target);
  // Runs once when the last loop ends (not when killed, unless killed with complete).
  Tween& OnComplete(std::function<void()> action);

  float delay() const { return delay_; }
  EaseType ease() const { return ease_; }
  int loops() const { return loops_; }
  bool unscaledTime() const { return unscaled_; }
  // Still to play: neither finished nor killed (nor its target gone).
  bool IsActive() const;
  bool IsComplete() const { return complete_; }
  bool IsKilled() const { return killed_; }
  // Seconds played so far, after the delay.
  float Elapsed() const { return elapsed_; }

  // Stops it where it is; with complete, it first jumps to its end and runs its completion.
  void Kill(bool complete = false);
  // Jumps to the end and runs the completion (a tween looping forever ends its current loop).
  void Complete() { Kill(true); }

  // Engine side: moves on by seconds; false once it is over.
  bool Advance(float seconds);
  // Puts the animated value where it is after `seconds` of play (loops included).
  void Goto(float seconds);
  bool TargetAlive() const;
  bool HasTarget(const Object* target) const;
  bool nested() const { return nested_; }
  int64_t startFrame() const { return startFrame_; }

 protected:
  explicit Tween(float duration);
  // Reads the start value; called once, when the tween first touches its value.
  virtual void Begin() {}
  // Sets the value at eased progress p (0 at the start of a loop, 1 at its end).
  virtual void Apply(float p) = 0;
  // Sequences see where they are in their own time (not eased).
  virtual bool usesRawTime() const { return false; }
  virtual void GotoLoop(int loop, float local);
  LoopType loopType() const { return loopType_; }
  bool begun() const { return begun_; }
  float duration_ = 0;

 private:
  friend class Sequence;
  void Finish();

  float delay_ = 0, delayElapsed_ = 0, elapsed_ = 0;
  EaseType ease_ = EaseType::OutQuad;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool unscaled_ = false, begun_ = false, complete_ = false, killed_ = false, nested_ = false;
  bool hasTarget_ = false;
  std::weak_ptr<LifeToken> target_;
  std::function<void()> onComplete_;
  int64_t startFrame_ = 0;
};

}  // namespace gm
