#pragma once
#include <string>

#include "platform/math/MathTypes.h"

namespace gm::content {

// The look of the garage of one level: its surfaces, lighting and which props stand in it. The garages
// grow from a barn to a showroom as the player levels up.
struct GarageLook {
  enum class Floor { Dirt, Concrete, Epoxy, Checker, Marble };
  enum class Walls { Planks, Bricks, Tiles, Panels, Stripes, Plain };

  std::string name;
  Floor floor = Floor::Concrete;
  Walls walls = Walls::Plain;
  Color floorColor{0.4f, 0.4f, 0.4f}, floorAlt{0.2f, 0.2f, 0.2f};
  float floorGloss = 0.2f;
  Color wallColor{0.6f, 0.6f, 0.6f}, wallAccent{0.3f, 0.3f, 0.3f};
  Color ceilingColor{0.5f, 0.5f, 0.5f};
  Color propColor{0.6f, 0.1f, 0.1f}, propAlt{0.25f, 0.25f, 0.28f};
  Color glow{1, 0.95f, 0.8f};
  Color ambientSky{0.6f, 0.6f, 0.65f}, ambientGround{0.3f, 0.28f, 0.25f};
  // A light of the garage's own (for rooms the rig's light does not reach in dynamometer mode).
  bool ownLight = false;
  Color lightColor{1, 1, 1};
  float lightIntensity = 0.8f;
  bool hay = false, barrels = false, tyres = true, workbench = true, cabinets = false, shelves = false,
       lift = false, cones = false, neon = false, flags = false, plants = false, windows = false;

  // Levels 0 to 5 have looks of their own; higher levels reuse them with shifted colours.
  static GarageLook For(int level);
};

}  // namespace gm::content
