/*
 * Gives interstitials a distinct configuration type with only the shared settings.
 */
#pragma once
#include "kit/halvix/crosspromo/AdUnitConfiguration.h"

namespace Halvix::CrossPromo {

struct InterstitialConfiguration : AdUnitConfiguration {};

}  // namespace Halvix::CrossPromo
