#pragma once
#include <string>

namespace Gearmend {

// The game's own analytics events. The reporting service arrives with the kit; until then nothing is sent.
class Analytics {
 public:
  static void TrackGameStart(int id, int attempt);
  static void TrackGameEnd(int id, int attempt, int precision, int stars);
  static void TrackLevelUp(int id);
  static void TrackUpgrade(const std::string& name, int level, bool ads);
};

}  // namespace Gearmend
