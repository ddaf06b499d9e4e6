/*
 * Tells whether a request is idle, downloading or loading.
 */
#pragma once
#include <cstdint>

namespace Halvix::Assets {

enum class AssetRequestState : int32_t { Idle = 0, Downloading = 1, Loading = 2 };

}  // namespace Halvix::Assets
