#include "game/core/Services.h"

#include "platform/core/StaticRegistry.h"

namespace Gearmend {

bool Services::VideoEnabled = true;

namespace {
const bool registered = gm::StaticRegistry::Register([] { Services::VideoEnabled = true; });
}

}  // namespace Gearmend
