/*
 * Answers per ad whether it may be shown; filters without setup can skip the lifecycle hooks.
 */
#pragma once
#include "kit/halvix/crosspromo/AdFilterArgs.h"

namespace Halvix::CrossPromo {

class IAdFilter {
 public:
  virtual ~IAdFilter() = default;
  virtual void Initialize() {}
  virtual void Deinitialize() {}
  virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

}  // namespace Halvix::CrossPromo
