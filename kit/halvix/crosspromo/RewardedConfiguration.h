/*
 * Gives rewarded ads their own configuration type without adding fields.
 */
#pragma once
#include "kit/halvix/crosspromo/AdUnitConfiguration.h"

namespace Halvix::CrossPromo {

struct RewardedConfiguration : AdUnitConfiguration {};

}  // namespace Halvix::CrossPromo
