/*
 * Starts the timer delay seconds from now; IsPlaying is true at once.
 */
#include "game/core/AnimationData.h"

#include "platform/core/Time.h"

namespace Gearmend {

void AnimationData::Play(float delay) {
  tick = gm::Time::time() + delay;
}

}  // namespace Gearmend
