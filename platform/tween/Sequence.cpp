#include "platform/tween/Sequence.h"

#include <algorithm>

namespace gm {

float Sequence::Entry::length() const {
  if (!tween) return 0;
  float total = tween->TotalDuration();
  // A tween looping forever plays one loop in a sequence.
  return total < 0 ? tween->Duration() : total;
}

void Sequence::Add(Entry e) {
  if (e.tween) {
    if (e.tween.get() == this || e.tween->nested_) return;  // a tween belongs to one timeline only
    e.tween->nested_ = true;
  }
  length_ = std::max(length_, e.start + e.length());
  entries_.push_back(std::move(e));
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  if (!tween) return *this;
  lastStart_ = length_ + tween->delay();
  Add({lastStart_, tween, {}});
  return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
  if (!tween) return *this;
  Add({lastStart_ + tween->delay(), tween, {}});
  return *this;
}

Sequence& Sequence::Insert(float at, const std::shared_ptr<Tween>& tween) {
  if (!tween) return *this;
  Add({std::max(0.0f, at) + tween->delay(), tween, {}});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  length_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  Add({length_, nullptr, std::move(callback)});
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  Add({std::max(0.0f, at), nullptr, std::move(callback)});
  return *this;
}

void Sequence::GotoLoop(int loop, float local) {
  bool backwards = loopType() == LoopType::Yoyo && loop % 2 == 1;
  float t = backwards ? length_ - local : local;
  bool forwards = loop != lastLoop_ ? !backwards : t >= lastLocal_;
  float from = loop != lastLoop_ ? -1.0f : lastLocal_;
  // Entries not reached yet go back to their start, latest first, so that the earliest one sets a value
  // shared by several; then every entry reached is placed in order, so the latest started one wins.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->tween && it->start > t && it->tween->begun() && !it->tween->IsKilled()) it->tween->Goto(0);
  // By index: a callback may add to the sequence.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].start > t) continue;
    if (auto tween = entries_[i].tween) {
      if (!tween->IsKilled()) tween->Goto(t - entries_[i].start);
    } else if (forwards && entries_[i].start > from && entries_[i].callback) {
      auto callback = entries_[i].callback;
      callback();
    }
  }
  lastLoop_ = loop;
  lastLocal_ = t;
}

}  // namespace gm
