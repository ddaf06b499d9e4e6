#pragma once
#include "kit/halvix/crosspromo/IAdFilter.h"

namespace Halvix::CrossPromo {

// Lets an ad through unless the promoted game is installed (the device's package manager knows it).
class LocalAdFilter : public IAdFilter {
 public:
  bool CanShowAd(const AdFilterArgs& args) override;
};

}  // namespace Halvix::CrossPromo
