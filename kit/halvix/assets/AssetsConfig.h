#pragma once
#include "kit/halvix/assets/AssetsConfigNode.h"

namespace Halvix::Assets {

// The node the service reads; adds nothing.
class AssetsConfig : public AssetsConfigNode {};

}  // namespace Halvix::Assets
