#pragma once
#include <optional>

namespace Gearmend {

// A repeating timer for small interface animations. A user computes progress as (now - tick) / duration
// clamped to [0, 1] and, when it reaches 1, advances tick by interval.
class AnimationData {
 public:
  float value = 0;     // amplitude
  float duration = 0;  // seconds of one run
  float interval = 0;  // seconds from the start of one run to the start of the next
  std::optional<float> tick;

  bool IsPlaying() const { return tick.has_value(); }
  void Play(float delay);
  void Stop() { tick.reset(); }
};

}  // namespace Gearmend
