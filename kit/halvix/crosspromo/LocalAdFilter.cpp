#include "kit/halvix/crosspromo/LocalAdFilter.h"

#include "platform/core/InstalledApps.h"

namespace Halvix::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
  return !gm::InstalledApps::IsInstalled(args.bundleId);
}

}  // namespace Halvix::CrossPromo
