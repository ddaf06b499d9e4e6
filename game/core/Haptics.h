#pragma once

namespace Gearmend {

// The haptic feedback the game uses: one light-impact pulse. Counts the pulses emitted in this run.
class Haptics {
 public:
  static void LightImpact();
  static int PulseCount();
};

}  // namespace Gearmend
