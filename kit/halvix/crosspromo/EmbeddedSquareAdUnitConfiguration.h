/*
 * Extends the shared ad unit settings for the video square.
 */
#pragma once
#include "kit/halvix/crosspromo/AdUnitConfiguration.h"
#include "kit/halvix/crosspromo/EmbeddedSquareBehaviourOnClick.h"

namespace Halvix::CrossPromo {

struct EmbeddedSquareAdUnitConfiguration : AdUnitConfiguration {
  // Replaces the inherited download-ahead count with 2 for this unit.
  EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
  EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};

}  // namespace Halvix::CrossPromo
