/*
 * Counts light impacts in one file-local counter, which the static-state registry sets back to
 * zero for a new engine.
 */
#include "game/core/Haptics.h"

#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
int pulses = 0;
const bool registered = gm::StaticRegistry::Register([] { pulses = 0; });
}  // namespace

void Haptics::LightImpact() {
  (void)registered;
  ++pulses;
}

int Haptics::PulseCount() {
  return pulses;
}

}  // namespace Gearmend
