#include "kit/halvix/crosspromo/QuollConfigNode.h"

namespace Halvix::CrossPromo {

bool QuollConfigNode::UpgradeVersion() {
  if (serviceUrl != FormerDefaultServiceUrl) return false;
  serviceUrl = DefaultServiceUrl;
  return true;
}

}  // namespace Halvix::CrossPromo
