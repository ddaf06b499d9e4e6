#pragma once
#include <string>

namespace Gearmend {

// The game's own analytics events, sent through the kit's analytics service (nothing when it is missing).
// Every event is built in one shared parameter dictionary, cleared before each event.
class Analytics {
 public:
  static void TrackGameStart(int id, int attempt);
  static void TrackGameEnd(int id, int attempt, int precision, int stars);
  static void TrackLevelUp(int id);
  static void TrackUpgrade(const std::string& name, int level, bool ads);
  static void TrackQuestStarted(const std::string& saveKey, const std::string& name, int objectiveAmount);
  static void TrackQuestCompleted(const std::string& saveKey, const std::string& name, int objectiveAmount);
  static void TrackAllQuestsCompleted();
};

}  // namespace Gearmend
