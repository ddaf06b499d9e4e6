/*
 * Turns a garage level into the colours, prop flags and light values that describe its room. For
 * raises a negative level to 0, picks one of six fixed looks from Base by remainder, then settles
 * the own-light flag from the level itself. From level 6 on it also extends the name and tints
 * four of the colours through Shift, with factors drawn from a generator seeded by the level. No
 * state is kept here between calls.
 */
#include "content/GarageLook.h"

#include <algorithm>

#include "content/SeededRandom.h"

namespace gm::content {

namespace {
// Starts from the struct's defaults, so a flag that a case leaves out stays on for tyres and
// workbench and off for the other props. That is why some cases turn the workbench off explicitly.
// The default label serves remainder 5.
GarageLook Base(int kind) {
  GarageLook g;
  switch (kind) {
    case 0:  // An old barn: planks, a dirt floor, hay and drums, one bulb.
      g.name = "barn";
      g.floor = GarageLook::Floor::Dirt, g.walls = GarageLook::Walls::Planks;
      g.floorColor = {0.36f, 0.3f, 0.23f}, g.floorAlt = {0.3f, 0.25f, 0.19f}, g.floorGloss = 0.02f;
      g.wallColor = {0.46f, 0.31f, 0.19f}, g.wallAccent = {0.3f, 0.2f, 0.12f},
      g.ceilingColor = {0.35f, 0.24f, 0.15f};
      g.propColor = {0.5f, 0.22f, 0.12f}, g.propAlt = {0.45f, 0.36f, 0.2f}, g.glow = {1, 0.82f, 0.5f};
      g.ambientSky = {0.55f, 0.48f, 0.4f}, g.ambientGround = {0.3f, 0.24f, 0.18f};
      g.hay = g.barrels = g.tyres = g.workbench = true;
      break;
    case 1:  // A backyard workshop: bricks, concrete, a red cabinet and shelves.
      g.name = "workshop";
      g.floor = GarageLook::Floor::Concrete, g.walls = GarageLook::Walls::Bricks;
      g.floorColor = {0.45f, 0.45f, 0.44f}, g.floorAlt = {0.38f, 0.38f, 0.37f}, g.floorGloss = 0.1f;
      g.wallColor = {0.55f, 0.24f, 0.17f}, g.wallAccent = {0.72f, 0.68f, 0.62f},
      g.ceilingColor = {0.4f, 0.4f, 0.42f};
      g.propColor = {0.75f, 0.1f, 0.08f}, g.propAlt = {0.3f, 0.3f, 0.33f}, g.glow = {0.95f, 0.97f, 1};
      g.ambientSky = {0.6f, 0.6f, 0.62f}, g.ambientGround = {0.32f, 0.28f, 0.26f};
      g.tyres = g.workbench = g.cabinets = g.shelves = g.barrels = true;
      g.windows = true;
      break;
    case 2:  // A service station: white tiles with a blue band, epoxy floor, a lift, own light.
      g.name = "service";
      g.floor = GarageLook::Floor::Epoxy, g.walls = GarageLook::Walls::Tiles;
      g.floorColor = {0.55f, 0.57f, 0.6f}, g.floorAlt = {0.95f, 0.78f, 0.1f}, g.floorGloss = 0.55f;
      g.wallColor = {0.86f, 0.88f, 0.9f}, g.wallAccent = {0.1f, 0.3f, 0.7f},
      g.ceilingColor = {0.8f, 0.82f, 0.85f};
      g.propColor = {0.12f, 0.3f, 0.72f}, g.propAlt = {0.55f, 0.56f, 0.6f}, g.glow = {0.92f, 0.96f, 1};
      g.ambientSky = {0.68f, 0.7f, 0.76f}, g.ambientGround = {0.38f, 0.38f, 0.4f};
      // For overwrites ownLight after this switch. Level 8 also lands here and keeps this light
      // colour and intensity, but its flag ends up false.
      g.ownLight = true, g.lightColor = {0.95f, 0.97f, 1}, g.lightIntensity = 0.9f;
      g.tyres = g.cabinets = g.lift = g.cones = g.shelves = true;
      g.workbench = false;
      break;
    case 3:  // A night tuning shop: dark panels, glossy black floor, neon.
      g.name = "tuning";
      g.floor = GarageLook::Floor::Epoxy, g.walls = GarageLook::Walls::Panels;
      g.floorColor = {0.06f, 0.06f, 0.08f}, g.floorAlt = {0.9f, 0.1f, 0.7f}, g.floorGloss = 0.85f;
      g.wallColor = {0.11f, 0.11f, 0.14f}, g.wallAccent = {0.05f, 0.05f, 0.07f},
      g.ceilingColor = {0.07f, 0.07f, 0.09f};
      g.propColor = {0.15f, 0.15f, 0.18f}, g.propAlt = {0.6f, 0.1f, 0.55f}, g.glow = {0.2f, 0.9f, 1};
      g.ambientSky = {0.38f, 0.34f, 0.5f}, g.ambientGround = {0.12f, 0.1f, 0.16f};
      g.ownLight = true, g.lightColor = {0.85f, 0.7f, 1}, g.lightIntensity = 0.8f;
      g.neon = g.tyres = g.cabinets = true;
      g.workbench = false;
      break;
    case 4:  // A racing workshop: chequered floor, red and white walls, tyre racks and flags.
      g.name = "racing";
      g.floor = GarageLook::Floor::Checker, g.walls = GarageLook::Walls::Stripes;
      g.floorColor = {0.9f, 0.9f, 0.9f}, g.floorAlt = {0.08f, 0.08f, 0.09f}, g.floorGloss = 0.4f;
      g.wallColor = {0.75f, 0.08f, 0.07f}, g.wallAccent = {0.95f, 0.95f, 0.95f},
      g.ceilingColor = {0.25f, 0.25f, 0.27f};
      g.propColor = {0.9f, 0.12f, 0.08f}, g.propAlt = {0.2f, 0.2f, 0.22f}, g.glow = {1, 1, 0.96f};
      g.ambientSky = {0.66f, 0.64f, 0.66f}, g.ambientGround = {0.34f, 0.3f, 0.3f};
      g.tyres = g.cabinets = g.flags = g.workbench = g.cones = true;
      break;
    default:  // A showroom: marble, glass walls, plants and spot lamps.
      g.name = "showroom";
      g.floor = GarageLook::Floor::Marble, g.walls = GarageLook::Walls::Plain;
      g.floorColor = {0.9f, 0.89f, 0.86f}, g.floorAlt = {0.75f, 0.73f, 0.7f}, g.floorGloss = 0.8f;
      g.wallColor = {0.93f, 0.93f, 0.92f}, g.wallAccent = {0.78f, 0.64f, 0.3f},
      g.ceilingColor = {0.95f, 0.95f, 0.95f};
      g.propColor = {0.78f, 0.64f, 0.3f}, g.propAlt = {0.2f, 0.45f, 0.2f}, g.glow = {1, 0.98f, 0.92f};
      g.ambientSky = {0.78f, 0.78f, 0.8f}, g.ambientGround = {0.5f, 0.48f, 0.46f};
      g.plants = g.windows = true;
      g.tyres = g.workbench = false;
      break;
  }
  return g;
}

// Scales red and blue by k and green by 2 - k: above 1 leans to magenta, below 1 to green, and 1
// changes nothing within range. Results are held in 0 to 1 and alpha passes through. The barn wall
// (0.46, 0.31, 0.19) with k = 1.2 becomes about (0.55, 0.25, 0.23).
Color Shift(const Color& c, float k) {
  return Color(std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * (2 - k), 0.0f, 1.0f),
               std::clamp(c.b * k, 0.0f, 1.0f), c.a);
}
}  // namespace

GarageLook GarageLook::For(int level) {
  if (level < 0) level = 0;
  GarageLook g = Base(level % 6);
  // The game leaves the environment to the room's own light in exactly these two garages.
  g.ownLight = level == 2 || level == 3;
  if (level < 6) return g;
  // The seed depends on the level alone. The draws below share r and run in a fixed order (walls,
  // props, floor), so adding or swapping one would change the colours of the levels from 6 up.
  SeededRandom r(SeededRandom::Mix(static_cast<uint64_t>(level), 0x6A6A6Eull));
  float k = r.Range(0.8f, 1.2f);
  // The suffix keeps levels that share a base apart: level 14 has remainder 2 and becomes
  // service_14.
  g.name.push_back('_');
  g.name.append(std::to_string(level));
  g.wallColor = Shift(g.wallColor, k);
  // The accent gets the mirrored factor, so with k = 1.2 the wall leans to magenta while the
  // accent, at 0.8, leans to green.
  g.wallAccent = Shift(g.wallAccent, 2 - k);
  g.propColor = Shift(g.propColor, r.Range(0.75f, 1.25f));
  g.floorColor = Shift(g.floorColor, r.Range(0.9f, 1.1f));
  return g;
}

}  // namespace gm::content
