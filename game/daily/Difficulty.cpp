/*
 * Gives each difficulty its lower-case name; count and values outside the enum both yield "count".
 */
#include "game/daily/Difficulty.h"

namespace Gearmend {

const char* ToString(Difficulty d) {
  switch (d) {
    case Difficulty::easy:
      return "easy";
    case Difficulty::medium:
      return "medium";
    case Difficulty::hard:
      return "hard";
    case Difficulty::count:
      break;
  }
  return "count";
}

}  // namespace Gearmend
