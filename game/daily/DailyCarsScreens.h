#pragma once
#include "platform/json/Json.h"

namespace gm {
class Transform;
}

namespace Gearmend {

class DailyCars;

// Puts the daily cars into the game: a timing record per daily exclusive car of the catalogue (the asset its
// "dailyCarData" names), the scene's "DailyCars" object that decides which one counts down, and the car
// shop's template "UI/daily_car_button" (the car button's look with "mysteryIcon", "waiting",
// "availableFree" and "dailyExclusiveLabel").
class DailyCarsScreens {
 public:
  // Once per process: the part of every interface the main scene builds, and the button template.
  static void Register();
  static void RegisterTemplate();
  // The records and the DailyCars object for the catalogue of the running manager.
  static DailyCars* Build();
  // The run report's "cars": each daily car in unlock order with its state ("locked", "counting", "ready",
  // "taken"), unlock time (local ISO 8601, null while locked) and hours left.
  static gm::Json Report();
};

}  // namespace Gearmend
