/*
 * Picks the accepted offer's coins; an id outside the list is logged and pays offer 0.
 */
#include "game/core/Reward.h"

#include <string>

#include "platform/core/Console.h"

namespace Gearmend {

int Reward::Coins() const {
  if (id < 0 || id >= static_cast<int>(offers.size())) {
    gm::Console::Error("Reward: accepted offer " + std::to_string(id) + " does not exist; offer 0 is paid");
    return offers[0];
  }
  return offers[id];
}

}  // namespace Gearmend
