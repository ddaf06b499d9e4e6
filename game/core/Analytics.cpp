#include "game/core/Analytics.h"

namespace Gearmend {

// No reporting service exists yet, so there is nothing to send to; each call is a complete no-op.
void Analytics::TrackGameStart(int, int) {}
void Analytics::TrackGameEnd(int, int, int, int) {}
void Analytics::TrackLevelUp(int) {}
void Analytics::TrackUpgrade(const std::string&, int, bool) {}

}  // namespace Gearmend
