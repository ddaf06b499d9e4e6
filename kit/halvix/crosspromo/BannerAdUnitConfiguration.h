/*
 * Gives banners their own configuration type, with the shared defaults unchanged.
 */
#pragma once
#include "kit/halvix/crosspromo/AdUnitConfiguration.h"

namespace Halvix::CrossPromo {

struct BannerAdUnitConfiguration : AdUnitConfiguration {};

}  // namespace Halvix::CrossPromo
