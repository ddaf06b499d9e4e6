#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace gm {

// Tweens and callbacks laid out on one timeline and played as one tween: Append puts a tween after
// everything so far, Join starts it with the last appended one, Insert at a given time. A tween that joins
// a sequence is played only by it. Where several tweens drive the same value, the one that started last
// wins; callbacks run when play passes their time going forwards (again on every restarted loop).
class Sequence : public Tween {
 public:
  Sequence() : Tween(0) { SetEase(EaseType::Linear); }

  Sequence& Append(const std::shared_ptr<Tween>& tween);
  Sequence& Join(const std::shared_ptr<Tween>& tween);
  Sequence& Insert(float at, const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);

  float Duration() const override { return length_; }

 protected:
  bool usesRawTime() const override { return true; }
  void GotoLoop(int loop, float local) override;
  void Apply(float) override {}

 private:
  struct Entry {
    float start = 0;
    std::shared_ptr<Tween> tween;
    std::function<void()> callback;
    float length() const;
  };
  void Add(Entry e);

  std::vector<Entry> entries_;
  float length_ = 0, lastStart_ = 0;
  int lastLoop_ = -1;
  float lastLocal_ = -1;
};

}  // namespace gm
