#pragma once
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace gearmend_app {

// What the run report says about the cars worked in this run, one entry per car that stood in the garage:
// the phases the car reported finished, the precision of each phase and of each of its stages as last
// measured (a stage is measured while it is shown and when the player leaves it), and for the car still in
// the garage its current phase, stage, precisions and overall precision. Reading changes nothing.
class CarLog {
 public:
  // Starts listening to the game for the current engine; call after the engine is made and before the
  // main scene loads (the game's own handlers then run after these, so a stage being left is measured
  // before the car turns to the next one).
  static void Start();
  // The "cars" array of the report.
  static gm::Json Report();
  // A field of the last car's entry (null when there is no car or no such field), for script conditions.
  static gm::Json LastCarField(const std::string& field);
  // The fields every entry holds, known before any engine runs.
  static std::vector<std::string> Fields();
};

}  // namespace gearmend_app
