/*
 * Names the possible reactions of a video square to a click.
 */
#pragma once
#include <cstdint>

namespace Halvix::CrossPromo {

enum class EmbeddedSquareBehaviourOnClick : int32_t { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

}  // namespace Halvix::CrossPromo
