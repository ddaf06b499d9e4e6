/*
 * Builds the garage of a level and the dynamometer room out of boxes and turned shapes. Helpers
 * add geometry to named slots of a SceneKit, and Emit then places the result under the room's
 * root. The slots get their materials first, so a key used by a helper has to appear in that list.
 * In a garage the look picks patterns and props, and one random generator is passed along, so the
 * order of the helpers affects the result. The dynamometer adds its rollers as separate objects,
 * because they must turn, and returns their transforms by wheel number.
 */
#include "content/GarageGenerator.h"

#include <cmath>
#include <string>

#include "content/ContentLayers.h"
#include "content/ContentMaterials.h"
#include "content/SceneKit.h"
#include "content/SeededRandom.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace gm::content {

namespace {
constexpr float kPi = 3.14159265358979f;
using Lit = std::shared_ptr<Material>;

// Room half sizes and height of a garage.
constexpr float kHalfX = 7, kHalfZ = 9, kHeight = 4.6f, kWall = 0.2f;

// Scales the colour but keeps alpha, so k below 1 darkens without changing opacity.
Color Darker(const Color& c, float k) {
  return Color(c.r * k, c.g * k, c.b * k, c.a);
}

// Lays the slab and the look's pattern on it. Only the dirt floor draws random numbers, so a
// change to its loop also changes what Shelves later gets from the same generator.
void Floor(SceneKit& kit, const GarageLook& g, SeededRandom& r) {
  // Centred at -0.1 and 0.2 thick, the slab has its top at y = 0, the level the props are placed
  // from.
  kit.Box("Floor", Vector3(0, -0.1f, 0), Vector3(2 * kHalfX, 0.2f, 2 * kHalfZ));
  switch (g.floor) {
    case GarageLook::Floor::Dirt:
      for (int i = 0; i < 26; ++i) {
        float x = r.Range(-kHalfX + 0.5f, kHalfX - 0.5f), z = r.Range(-kHalfZ + 0.5f, kHalfZ - 0.5f);
        kit.Slot("FloorAlt")
            .AddSuperellipsoid(0, Vector3(x, 0.0f, z),
                               Vector3(r.Range(0.3f, 1.2f), 0.006f, r.Range(0.3f, 1.0f)),
                               Rotation::Euler(0, r.Range(0.0f, 180.0f), 0), 1, 1, 4, 12);
      }
      break;
    case GarageLook::Floor::Concrete:
      // Joint lines every 2 units: x runs -5, -3 and so on to 5, since 7 is the wall and fails the
      // test. The strips rise 0.004 above the slab, so that their tops do not coincide with it and
      // flicker.
      for (float x = -kHalfX + 2; x < kHalfX; x += 2)
        kit.Box("FloorAlt", Vector3(x, 0.002f, 0), Vector3(0.03f, 0.004f, 2 * kHalfZ));
      for (float z = -kHalfZ + 2; z < kHalfZ; z += 2)
        kit.Box("FloorAlt", Vector3(0, 0.002f, z), Vector3(2 * kHalfX, 0.004f, 0.03f));
      break;
    case GarageLook::Floor::Epoxy: {
      // Bay markings round the car's place.
      const float bx = 2.9f, bz = 4.4f, w = 0.08f;
      kit.Box("FloorAlt", Vector3(-bx, 0.002f, 0), Vector3(w, 0.004f, 2 * bz));
      kit.Box("FloorAlt", Vector3(bx, 0.002f, 0), Vector3(w, 0.004f, 2 * bz));
      // The width adds w so that the line reaches the outer edges of both side lines: 5.8 + 0.08 =
      // 5.88.
      kit.Box("FloorAlt", Vector3(0, 0.002f, -bz), Vector3(2 * bx + w, 0.004f, w));
      // The front edge is dashed: seven slanted strokes, from x = -2.5 to 2.3.
      for (float x = -bx + 0.4f; x < bx; x += 0.8f)
        kit.Box("FloorAlt", Vector3(x, 0.002f, bz), Vector3(0.4f, 0.004f, w), Rotation::Euler(0, 30, 0));
      break;
    }
    case GarageLook::Floor::Checker:
      // Unit tiles on a grid of 14 by 18; those with an even index sum are laid, 126 of 252, and
      // the slab shows in between.
      for (int ix = 0; ix < static_cast<int>(2 * kHalfX); ++ix)
        for (int iz = 0; iz < static_cast<int>(2 * kHalfZ); ++iz)
          if ((ix + iz) % 2 == 0)
            kit.Slot("FloorAlt")
                .AddPanel(0, Vector3(-kHalfX + ix + 0.5f, 0.002f, -kHalfZ + iz + 0.5f), Vector3(0, 0, 0.5f),
                          Vector3(0.5f, 0, 0));
      break;
    case GarageLook::Floor::Marble:
      for (float x = -kHalfX + 2; x < kHalfX; x += 2)
        kit.Box("FloorAlt", Vector3(x, 0.002f, 0), Vector3(0.015f, 0.004f, 2 * kHalfZ));
      for (float z = -kHalfZ + 2; z < kHalfZ; z += 2)
        kit.Box("FloorAlt", Vector3(0, 0.002f, z), Vector3(2 * kHalfX, 0.004f, 0.015f));
      // Profile points give the position along the axis, then the radius. The roll of 90 degrees
      // stands the axis upright, which makes a disc of radius 3.4, and its height of 0.012 covers
      // the joint lines, 0.004 high.
      kit.Slot("Accent").AddRevolution(0, {{0, 0}, {0, 3.4f, true}, {0.012f, 3.4f, true}, {0.012f, 0}}, 64,
                                       Vector3(0), Rotation::Euler(0, 0, 90));
      break;
  }
}

void Walls(SceneKit& kit, const GarageLook& g) {
  const float h = kHeight;
  // The shell stands outside the half sizes: centred at -7.1 and 0.2 thick, this wall has its
  // inner face at -7, the plane from which patterns and props are measured.
  kit.Box("Walls", Vector3(-kHalfX - kWall / 2, h / 2, 0), Vector3(kWall, h, 2 * kHalfZ));
  kit.Box("Walls", Vector3(kHalfX + kWall / 2, h / 2, 0), Vector3(kWall, h, 2 * kHalfZ));
  kit.Box("Walls", Vector3(0, h / 2, -kHalfZ - kWall / 2), Vector3(2 * kHalfX, h, kWall));
  kit.Box("Walls", Vector3(0, h / 2, kHalfZ + kWall / 2), Vector3(2 * kHalfX, h, kWall));
  kit.Box("Ceiling", Vector3(0, h + 0.1f, 0), Vector3(2 * kHalfX, 0.2f, 2 * kHalfZ));
  // Inner faces: side walls at x = +-kHalfX, end walls at z = +-kHalfZ.
  auto alongWalls = [&](const std::string& key, float y, float height, float depth) {
    // Shifted inwards by half its depth, a band has its back on the wall: with depth 0.03 it fills
    // -7 to -6.97.
    kit.Box(key, Vector3(-kHalfX + depth / 2, y, 0), Vector3(depth, height, 2 * kHalfZ));
    kit.Box(key, Vector3(kHalfX - depth / 2, y, 0), Vector3(depth, height, 2 * kHalfZ));
    kit.Box(key, Vector3(0, y, -kHalfZ + depth / 2), Vector3(2 * kHalfX, height, depth));
    kit.Box(key, Vector3(0, y, kHalfZ - depth / 2), Vector3(2 * kHalfX, height, depth));
  };
  switch (g.walls) {
    case GarageLook::Walls::Planks:
      // The strips are sunk a little into the wall, from -7.005 to -6.975, so no gap can show
      // behind them. The front wall, which has the door, gets none.
      for (float t = -kHalfZ + 0.45f; t < kHalfZ; t += 0.45f) {
        kit.Box("WallAccent", Vector3(-kHalfX + 0.01f, h / 2, t), Vector3(0.03f, h, 0.04f));
        kit.Box("WallAccent", Vector3(kHalfX - 0.01f, h / 2, t), Vector3(0.03f, h, 0.04f));
      }
      for (float t = -kHalfX + 0.45f; t < kHalfX; t += 0.45f)
        kit.Box("WallAccent", Vector3(t, h / 2, -kHalfZ + 0.01f), Vector3(0.04f, h, 0.03f));
      break;
    case GarageLook::Walls::Bricks:
      for (float y = 0.25f; y < h; y += 0.25f) alongWalls("WallAccent", y, 0.02f, 0.03f);
      break;
    case GarageLook::Walls::Tiles:
      for (float y = 0.3f; y < 2.1f; y += 0.3f) alongWalls("Props", y, 0.012f, 0.025f);
      // The band is 0.03 deep against 0.025 for the joints, so it hides the joint at 1.2 that
      // falls within its span of 1.1 to 1.4.
      alongWalls("WallAccent", 1.25f, 0.3f, 0.03f);
      break;
    case GarageLook::Walls::Panels:
      for (float t = -kHalfZ + 1.2f; t < kHalfZ; t += 1.2f) {
        kit.Box("WallAccent", Vector3(-kHalfX + 0.02f, h / 2, t), Vector3(0.05f, h, 0.05f));
        kit.Box("WallAccent", Vector3(kHalfX - 0.02f, h / 2, t), Vector3(0.05f, h, 0.05f));
      }
      break;
    case GarageLook::Walls::Stripes:
      alongWalls("WallAccent", 1.1f, 0.35f, 0.03f);
      alongWalls("WallAccent", 0.08f, 0.16f, 0.04f);
      break;
    case GarageLook::Walls::Plain:
      alongWalls("Accent", 0.06f, 0.12f, 0.03f);
      alongWalls("Accent", 3.2f, 0.04f, 0.03f);
      break;
  }
  // Roller door in the front wall, ribbed.
  for (float y = 0.15f; y < 3.2f; y += 0.2f)
    kit.Box("Door", Vector3(0, y, kHalfZ - 0.03f), Vector3(4.2f, 0.16f, 0.05f));
  if (g.windows)
    for (float z : {-5.0f, 0.0f, 5.0f}) {
      // The windows are glowing boxes on an unbroken wall. Their face is 0.035 into the room: in
      // front of the plank strips at 0.025, but behind the panel posts at 0.045, which run across
      // them.
      kit.Box("Glow", Vector3(-kHalfX + 0.02f, 2.4f, z), Vector3(0.03f, 1.2f, 2.2f));
      kit.Box("Glow", Vector3(kHalfX - 0.02f, 2.4f, z), Vector3(0.03f, 1.2f, 2.2f));
    }
}

void Lamps(SceneKit& kit, const GarageLook& g) {
  // The look's name decides the lamps: one that starts with "barn" gets two hanging bulbs, any
  // other gets six tubes. Renaming a look can therefore change its room.
  if (g.name.rfind("barn", 0) == 0) {
    for (float x : {-2.6f, 2.6f}) {
      // The cord spans 3.8 to the ceiling at 4.6 and ends inside the bulb, which spans 3.65 to
      // 3.85.
      kit.Box("Metal", Vector3(x, kHeight - 0.4f, 0), Vector3(0.01f, 0.8f, 0.01f));
      kit.Slot("Glow").AddSuperellipsoid(0, Vector3(x, kHeight - 0.85f, 0), Vector3(0.08f, 0.1f, 0.08f),
                                         Rotation::Identity(), 1, 1, 8, 12);
    }
    return;
  }
  for (float x : {-2.7f, 2.7f})
    for (float z : {-4.0f, 0.0f, 4.0f}) {
      kit.Box("Metal", Vector3(x, kHeight - 0.12f, z), Vector3(0.22f, 0.06f, 1.5f));
      // The tube's lower face is at 4.425, below that of its housing at 4.45, so that it shows
      // from the floor.
      kit.Box("Glow", Vector3(x, kHeight - 0.16f, z), Vector3(0.12f, 0.03f, 1.4f));
    }
}

// The point at is on the floor under the middle of the bench. There is no yaw, and the tool board
// is on the -x side, so the bench suits the left wall.
void Workbench(SceneKit& kit, const Vector3& at) {
  kit.Box("PropsAlt", at + Vector3(0, 0.9f, 0), Vector3(0.8f, 0.06f, 2.4f));
  for (float dx : {-0.34f, 0.34f})
    for (float dz : {-1.1f, 1.1f})
      kit.Box("Metal", at + Vector3(dx, 0.44f, dz), Vector3(0.05f, 0.88f, 0.05f));
  kit.Box("PropsAlt", at + Vector3(0, 0.25f, 0), Vector3(0.7f, 0.03f, 2.2f));
  kit.Box("WallAccent", at + Vector3(-0.38f, 1.6f, 0), Vector3(0.03f, 1.2f, 2.4f));
  kit.Box("Metal", at + Vector3(0.1f, 1.0f, 0.8f), Vector3(0.18f, 0.12f, 0.12f));
  // Tools on the board.
  for (int i = 0; i < 6; ++i)
    kit.Box("Props", at + Vector3(-0.34f, 1.3f + 0.12f * (i % 3), -0.8f + 0.3f * i),
            Vector3(0.03f, 0.22f, 0.04f));
}

// Offsets are turned by q and the boxes get q too, which keeps the parts together at any yaw. The
// drawers face local +z; the yaw of -90 used by Props turns them towards -x, from the right wall
// into the room.
void Cabinet(SceneKit& kit, const Vector3& at, float yaw) {
  Quaternion q = Rotation::Euler(0, yaw, 0);
  kit.Box("Props", at + q * Vector3(0, 0.55f, 0), Vector3(1.1f, 1.1f, 0.55f), q);
  for (int i = 0; i < 5; ++i)
    kit.Box("Metal", at + q * Vector3(0, 0.22f + 0.2f * i, 0.28f), Vector3(0.9f, 0.02f, 0.02f), q);
  kit.Box("Props", at + q * Vector3(0, 1.3f, -0.05f), Vector3(1.0f, 0.4f, 0.45f), q);
  kit.Box("Metal", at + q * Vector3(0, 1.52f, -0.05f), Vector3(1.02f, 0.03f, 0.47f), q);
}

void TyreStack(SceneKit& kit, const Vector3& at, int count) {
  // The first centre is half a step up, at 0.12, and the next follow at 0.36, 0.6 and so on; the
  // tyres lie flat, with their axis upright.
  for (int i = 0; i < count; ++i)
    kit.Tyre("Rubber", at + Vector3(0, 0.12f + 0.24f * static_cast<float>(i), 0), 0.66f, Vector3(0, 1, 0));
}

void Barrel(SceneKit& kit, const Vector3& at) {
  kit.Cylinder("Props", at, 0.29f, 0.88f, 20);
  // The hoops have a radius 0.01 larger than the drum; at the same radius the surfaces would
  // coincide.
  for (float y : {0.02f, 0.3f, 0.58f, 0.86f}) kit.Cylinder("Metal", at + Vector3(0, y, 0), 0.3f, 0.03f, 20);
}

void Shelves(SceneKit& kit, const Vector3& at, SeededRandom& r) {
  for (float dx : {-1.4f, 1.4f})
    for (float dz : {-0.2f, 0.2f}) kit.Box("Metal", at + Vector3(dx, 1.1f, dz), Vector3(0.05f, 2.2f, 0.05f));
  for (float y : {0.3f, 0.9f, 1.5f, 2.1f}) {
    kit.Box("Metal", at + Vector3(0, y, 0), Vector3(2.9f, 0.03f, 0.45f));
    // The step is drawn anew after each box, so the number of boxes on a board varies, and with it
    // the number of draws taken from r.
    for (float x = -1.2f; x < 1.2f; x += r.Range(0.3f, 0.6f)) {
      Vector3 size(r.Range(0.2f, 0.4f), r.Range(0.15f, 0.35f), r.Range(0.2f, 0.35f));
      // The height is the board's top plus half the box: on the board at 0.3, a box 0.2 high is
      // centred at 0.415 and stands on it.
      kit.Box(r.Value() < 0.5f ? "Props" : "PropsAlt", at + Vector3(x, y + 0.015f + size.y / 2, 0), size);
    }
  }
}

void Hay(SceneKit& kit, const Vector3& at) {
  kit.Box("PropsAlt", at + Vector3(0, 0.25f, 0), Vector3(1.1f, 0.5f, 0.55f));
  kit.Box("PropsAlt", at + Vector3(0.1f, 0.25f, 0.6f), Vector3(1.1f, 0.5f, 0.55f), Rotation::Euler(0, 8, 0));
  kit.Box("PropsAlt", at + Vector3(0.05f, 0.75f, 0.3f), Vector3(1.1f, 0.5f, 0.55f),
          Rotation::Euler(0, -5, 0));
}

void Lift(SceneKit& kit, const Vector3& at) {
  for (float dx : {-1.4f, 1.4f}) {
    kit.Box("Props", at + Vector3(dx, 1.6f, 0), Vector3(0.3f, 3.2f, 0.3f));
    kit.Box("Metal", at + Vector3(dx, 0.02f, 0), Vector3(0.6f, 0.04f, 0.6f));
    // The arms reach inwards from the posts, turned 15 degrees one way at dz = 0.5 and the other
    // way at -0.5.
    for (float dz : {-0.5f, 0.5f})
      kit.Box("Metal", at + Vector3(dx * 0.7f, 0.15f, dz), Vector3(0.9f, 0.06f, 0.08f),
              Rotation::Euler(0, dz * 30, 0));
  }
  kit.Box("Props", at + Vector3(0, 3.25f, 0), Vector3(3.1f, 0.12f, 0.25f));
}

void Cone(SceneKit& kit, const Vector3& at) {
  // With the axis upright, the first profile number is the height: radius 0.16 at the floor and
  // 0.03 at 0.7.
  kit.Slot("Accent").AddRevolution(0, {{0, 0}, {0, 0.16f, true}, {0.7f, 0.03f, true}, {0.7f, 0}}, 16, at,
                                   Rotation::Euler(0, 0, 90));
  kit.Box("Rubber", at + Vector3(0, 0.015f, 0), Vector3(0.4f, 0.03f, 0.4f));
}

void Plant(SceneKit& kit, const Vector3& at) {
  kit.Slot("Accent").AddRevolution(0, {{0, 0}, {0, 0.22f, true}, {0.5f, 0.3f, true}, {0.5f, 0}}, 20, at,
                                   Rotation::Euler(0, 0, 90));
  // The foliage reaches down to 0.4, below the pot's rim at 0.5, so no gap shows between them.
  kit.Slot("PropsAlt")
      .AddSuperellipsoid(0, at + Vector3(0, 1.0f, 0), Vector3(0.45f, 0.6f, 0.45f), Rotation::Identity(), 1, 1,
                         10, 14);
}

void Neon(SceneKit& kit) {
  // The two glow colours swap between the lower and the upper line, and at each height the back
  // wall takes the opposite of the side walls.
  for (float y : {0.35f, 2.6f}) {
    kit.Box(y < 1 ? "GlowAlt" : "Glow", Vector3(-kHalfX + 0.05f, y, 0),
            Vector3(0.04f, 0.05f, 2 * kHalfZ - 1));
    kit.Box(y < 1 ? "GlowAlt" : "Glow", Vector3(kHalfX - 0.05f, y, 0), Vector3(0.04f, 0.05f, 2 * kHalfZ - 1));
    kit.Box(y < 1 ? "Glow" : "GlowAlt", Vector3(0, y, -kHalfZ + 0.05f),
            Vector3(2 * kHalfX - 1, 0.05f, 0.04f));
  }
}

void Flags(SceneKit& kit) {
  // Squares of 0.4 fill x from -1.6 to 1.6 and y from 2.4 to 4.4; the added 0.2 moves from a
  // cell's corner to its centre. Cells with an odd sum show the backing board, which lies 0.01
  // behind the squares and leaves a border of 0.1.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 5; ++j)
      if ((i + j) % 2 == 0)
        kit.Box("Rubber", Vector3(-1.6f + 0.4f * i + 0.2f, 2.4f + 0.4f * j + 0.2f, -kHalfZ + 0.03f),
                Vector3(0.4f, 0.4f, 0.02f));
  kit.Box("Accent", Vector3(0, 3.4f, -kHalfZ + 0.025f), Vector3(3.4f, 2.2f, 0.01f));
  for (float z : {-6.0f, -2.0f, 2.0f, 6.0f})
    for (float x : {-kHalfX + 0.03f, kHalfX - 0.03f})
      kit.Box("Props", Vector3(x, 3.0f, z), Vector3(0.02f, 1.2f, 0.8f));
}

void Props(SceneKit& kit, const GarageLook& g, SeededRandom& r) {
  if (g.workbench) Workbench(kit, Vector3(-kHalfX + 0.45f, 0, -1.5f));
  if (g.cabinets) {
    Cabinet(kit, Vector3(kHalfX - 0.35f, 0, 1.8f), -90);
    Cabinet(kit, Vector3(kHalfX - 0.35f, 0, 3.1f), -90);
  }
  if (g.tyres) {
    TyreStack(kit, Vector3(-kHalfX + 0.8f, 0, 5.6f), 4);
    TyreStack(kit, Vector3(-kHalfX + 1.6f, 0, 6.3f), 3);
    TyreStack(kit, Vector3(kHalfX - 0.9f, 0, -6.4f), 5);
  }
  if (g.barrels) {
    Barrel(kit, Vector3(kHalfX - 0.6f, 0, -2.6f));
    Barrel(kit, Vector3(kHalfX - 0.65f, 0, -1.9f));
    Barrel(kit, Vector3(kHalfX - 1.25f, 0, -2.3f));
  }
  // The only prop that draws random numbers. Another one that did so ahead of it would change the
  // shelf contents of existing garages.
  if (g.shelves) Shelves(kit, Vector3(-3.2f, 0, -kHalfZ + 0.35f), r);
  if (g.hay) {
    Hay(kit, Vector3(-kHalfX + 1.0f, 0, -6.5f));
    Hay(kit, Vector3(kHalfX - 1.2f, 0, 5.8f));
  }
  if (g.lift) Lift(kit, Vector3(4.6f, 0, -5.6f));
  if (g.cones)
    for (Vector3 at : {Vector3(3.6f, 0, 6.4f), Vector3(4.3f, 0, 6.9f), Vector3(-3.8f, 0, -6.8f)})
      Cone(kit, at);
  if (g.neon) Neon(kit);
  if (g.flags) Flags(kit);
  if (g.plants)
    for (Vector3 at : {Vector3(-kHalfX + 0.8f, 0, -kHalfZ + 0.8f), Vector3(kHalfX - 0.8f, 0, -kHalfZ + 0.8f),
                       Vector3(-kHalfX + 0.8f, 0, kHalfZ - 0.8f), Vector3(kHalfX - 0.8f, 0, kHalfZ - 0.8f)})
      Plant(kit, at);
}

// Makes a roller lying along its local x with its origin at the centre, so that turning it about x
// spins it in place. Sub-mesh 0 is the tube, 1 the end discs and grip bars, matching the order of
// body and ends.
SceneObject* Cylinder(const std::string& name, Transform* parent, float radius, float length, const Lit& body,
                      const Lit& ends) {
  MeshBuilder b(2);
  // The profile goes out along the outer radius and back at 0.96 of it: a thin tube whose open
  // ends the discs below close.
  b.AddRevolution(0,
                  {{-length / 2, radius, true},
                   {length / 2, radius, true},
                   {length / 2, radius * 0.96f, true},
                   {-length / 2, radius * 0.96f, true}},
                  28, Vector3(0), Rotation::Identity());
  for (float s : {-1.0f, 1.0f})
    b.AddRevolution(1,
                    {{s * length / 2 - 0.012f, 0},
                     {s * length / 2 - 0.012f, radius * 1.08f, true},
                     {s * length / 2 + 0.012f, radius * 1.08f, true},
                     {s * length / 2 + 0.012f, 0}},
                    28, Vector3(0), Rotation::Identity());
  // Grip bars along the roller, so that its turning shows.
  for (int k = 0; k < 6; ++k) {
    // One angle gives both the place of a bar and its turn about x, converted to degrees by
    // 57.29578, so the bar sits square to the surface: k = 1 gives 60 degrees.
    float t = 2 * kPi * static_cast<float>(k) / 6;
    b.AddBox(1, Vector3(0, radius * std::cos(t), radius * std::sin(t)),
             Vector3(length / 2 - 0.02f, 0.008f, 0.008f), Rotation::Euler(t * 57.29578f, 0, 0));
  }
  SceneObject* o = SceneObject::Create(name, parent);
  o->SetLayer(ContentLayers::Environment);
  o->AddComponent<MeshFilter>()->SetMesh(b.Build());
  o->AddComponent<MeshRenderer>()->SetMaterials({body, ends});
  return o;
}

}  // namespace

GarageParts GarageGenerator::BuildGarage(int level, Transform* parent) {
  GarageLook g = GarageLook::For(level);
  // Seeded from the level, so that a level gets the same arrangement each time it is built. A
  // negative level counts as 0, here and in the root's name.
  SeededRandom r(SeededRandom::Mix(static_cast<uint64_t>(level < 0 ? 0 : level), 0x6A7A6Eull));
  SceneKit kit;
  kit.Slot("Floor", ContentMaterials::Lit(g.floorColor, g.floorGloss));
  kit.Slot("FloorAlt", ContentMaterials::Lit(g.floorAlt, g.floorGloss));
  kit.Slot("Walls", ContentMaterials::Lit(g.wallColor, 0.15f));
  kit.Slot("WallAccent", ContentMaterials::Lit(g.wallAccent, 0.2f));
  kit.Slot("Ceiling", ContentMaterials::Lit(g.ceilingColor, 0.1f));
  kit.Slot("Accent", ContentMaterials::Lit(g.wallAccent, 0.6f, 0.5f));
  kit.Slot("Props", ContentMaterials::Lit(g.propColor, 0.45f, 0.2f));
  kit.Slot("PropsAlt", ContentMaterials::Lit(g.propAlt, 0.3f));
  kit.Slot("Metal", ContentMaterials::Lit(Color(0.55f, 0.56f, 0.58f), 0.55f, 0.8f));
  kit.Slot("Rubber", ContentMaterials::Lit(Color(0.07f, 0.07f, 0.075f), 0.15f));
  kit.Slot("Door", ContentMaterials::Lit(Darker(g.propAlt, 0.9f), 0.35f, 0.4f));
  kit.Slot("Glow", ContentMaterials::Glowing(g.glow, Darker(g.glow, 0.9f)));
  // The second neon colour is borrowed from propAlt, which also colours the door, so a change to
  // it shows in all three places.
  kit.Slot("GlowAlt", ContentMaterials::Glowing(g.propAlt, Darker(g.propAlt, 0.9f)));
  // Floor stays ahead of Props because both draw from r; swapping them would rearrange dirt
  // patches and shelves.
  Floor(kit, g, r);
  Walls(kit, g);
  Lamps(kit, g);
  Props(kit, g, r);

  GarageParts parts;
  parts.root = SceneObject::Create("Garage_" + std::to_string(level < 0 ? 0 : level) + "_" + g.name, parent);
  parts.root->SetLayer(ContentLayers::Environment);
  kit.Emit(&parts.root->transform(), ContentLayers::Environment);
  if (g.ownLight) {
    SceneObject* sun = SceneObject::Create("Light", &parts.root->transform());
    sun->SetLayer(ContentLayers::Environment);
    sun->transform().SetLocalEulerAngles(Vector3(55, -35, 0));
    parts.light = sun->AddComponent<Light>();
    parts.light->SetColor(g.lightColor);
    parts.light->SetIntensity(g.lightIntensity);
    parts.light->SetShadows(LightShadows::None);
    // One layer bit: the lamp lights the room but not the car and its tools, which are on Default
    // and Tool.
    parts.light->SetCullingMask(ContentLayers::Bit(ContentLayers::Environment));
  }
  // The ambient colours are global settings, not part of the root, so the garage built last
  // decides them.
  RenderSettings::SetAmbientSky(g.ambientSky);
  RenderSettings::SetAmbientGround(g.ambientGround);
  return parts;
}

// Builds the floor with two openings, the pits below and the furniture in one kit, then the front
// and back roller rigs as objects of their own. The list rolls gets two transforms for each of the
// four wheels; they belong to objects under root and last only as long as those do.
DynamometerParts GarageGenerator::BuildDynamometer(Transform* parent) {
  const float hx = 6, hz = 7.5f, h = 4.2f;
  // The pits the rollers stand in: wide enough for every wheelbase and track of the cars.
  const float pitX = 1.45f, pitNear = 0.55f, pitFar = 2.35f, pitDepth = 0.45f;
  SceneKit kit;
  kit.Slot("Floor", ContentMaterials::Lit(Color(0.32f, 0.33f, 0.35f), 0.35f));
  kit.Slot("Pit", ContentMaterials::Lit(Color(0.12f, 0.12f, 0.13f), 0.2f));
  kit.Slot("Stripes", ContentMaterials::Lit(Color(0.95f, 0.75f, 0.05f), 0.3f));
  kit.Slot("Walls", ContentMaterials::Lit(Color(0.22f, 0.23f, 0.25f), 0.1f));
  kit.Slot("Panels", ContentMaterials::Lit(Color(0.15f, 0.15f, 0.17f), 0.05f));
  kit.Slot("Metal", ContentMaterials::Lit(Color(0.55f, 0.56f, 0.58f), 0.55f, 0.8f));
  kit.Slot("Props", ContentMaterials::Lit(Color(0.85f, 0.35f, 0.05f), 0.4f, 0.2f));
  kit.Slot("Glow", ContentMaterials::Glowing(Color(0.3f, 0.85f, 1), Color(0.25f, 0.7f, 0.85f)));

  // Floor round the two pits.
  kit.Box("Floor", Vector3(0, -0.1f, 0), Vector3(2 * hx, 0.2f, 2 * pitNear));
  // Strips beyond the pits: centre 4.925 and length 5.15 cover z from 2.35 to 7.5. The loop below
  // closes the sides, from x = 1.45 to 6.
  kit.Box("Floor", Vector3(0, -0.1f, (pitFar + hz) / 2), Vector3(2 * hx, 0.2f, hz - pitFar));
  kit.Box("Floor", Vector3(0, -0.1f, -(pitFar + hz) / 2), Vector3(2 * hx, 0.2f, hz - pitFar));
  for (float s : {-1.0f, 1.0f})
    for (float zs : {-1.0f, 1.0f})
      kit.Box("Floor", Vector3(s * (pitX + hx) / 2, -0.1f, zs * (pitNear + pitFar) / 2),
              Vector3(hx - pitX, 0.2f, pitFar - pitNear));
  for (float zs : {-1.0f, 1.0f}) {
    float zc = zs * (pitNear + pitFar) / 2, len = pitFar - pitNear;
    // The pit's floor has its top at -0.45. The pit walls stand just outside the opening, so the
    // opening keeps its full size.
    kit.Box("Pit", Vector3(0, -pitDepth - 0.05f, zc), Vector3(2 * pitX, 0.1f, len));
    kit.Box("Pit", Vector3(-pitX - 0.02f, -pitDepth / 2, zc), Vector3(0.04f, pitDepth, len));
    kit.Box("Pit", Vector3(pitX + 0.02f, -pitDepth / 2, zc), Vector3(0.04f, pitDepth, len));
    kit.Box("Pit", Vector3(0, -pitDepth / 2, zs * (pitNear - 0.02f)), Vector3(2 * pitX, pitDepth, 0.04f));
    kit.Box("Pit", Vector3(0, -pitDepth / 2, zs * (pitFar + 0.02f)), Vector3(2 * pitX, pitDepth, 0.04f));
    // Safety stripes round the pit's edge.
    for (float x = -pitX; x < pitX; x += 0.3f)
      for (float z : {zs * (pitNear - 0.08f), zs * (pitFar + 0.08f)})
        kit.Box("Stripes", Vector3(x + 0.075f, 0.002f, z), Vector3(0.15f, 0.004f, 0.1f));
  }
  kit.Box("Walls", Vector3(-hx - 0.1f, h / 2, 0), Vector3(0.2f, h, 2 * hz));
  kit.Box("Walls", Vector3(hx + 0.1f, h / 2, 0), Vector3(0.2f, h, 2 * hz));
  kit.Box("Walls", Vector3(0, h / 2, -hz - 0.1f), Vector3(2 * hx, h, 0.2f));
  kit.Box("Walls", Vector3(0, h / 2, hz + 0.1f), Vector3(2 * hx, h, 0.2f));
  kit.Box("Walls", Vector3(0, h + 0.1f, 0), Vector3(2 * hx, 0.2f, 2 * hz));
  // Sound panels on the walls.
  for (float y = 0.8f; y < h - 0.4f; y += 0.9f)
    for (float z = -hz + 0.8f; z < hz - 0.4f; z += 0.9f)
      for (float s : {-1.0f, 1.0f})
        kit.Box("Panels", Vector3(s * (hx - 0.04f), y, z), Vector3(0.06f, 0.8f, 0.8f));
  // Cooling fan facing the car's nose.
  MeshBuilder& metal = kit.Slot("Metal");
  // The yaw turns the ring's axis from x to z, along the car.
  metal.AddRevolution(0,
                      {{-0.3f, 0.95f, true}, {0.3f, 0.95f, true}, {0.3f, 0.85f, true}, {-0.3f, 0.85f, true}},
                      40, Vector3(0, 1.0f, 4.6f), Rotation::Euler(0, 90, 0));
  // Seven blades, 360 / 7 degrees apart. The roll carries a blade round the hub, and the inner
  // turn of 25 degrees pitches it about its own length. Centred at 0.45 with a half length of 0.4,
  // it ends at 0.85, the ring's inner radius.
  for (int k = 0; k < 7; ++k)
    metal.AddSuperellipsoid(
        0, Vector3(0, 1.0f, 4.6f) + Rotation::Euler(0, 0, k * 360.0f / 7) * Vector3(0, 0.45f, 0),
        Vector3(0.14f, 0.4f, 0.02f), Rotation::Euler(0, 0, k * 360.0f / 7) * Rotation::Euler(0, 25, 0), 0.6f,
        0.6f, 4, 8);
  kit.Box("Props", Vector3(0, 0.4f, 4.6f), Vector3(0.5f, 0.8f, 0.5f));
  // Control desk with its screen.
  kit.Box("Props", Vector3(4.3f, 0.45f, 3.2f), Vector3(1.6f, 0.9f, 0.7f), Rotation::Euler(0, -30, 0));
  kit.Box("Glow", Vector3(4.25f, 1.25f, 3.3f), Vector3(1.0f, 0.6f, 0.04f), Rotation::Euler(-10, -30, 0));
  // Exhaust extraction hose behind the car.
  std::vector<Vector3> hose;
  // The height grows with the square of t, so the hose leaves nearly level and then climbs: 0.35
  // at t = 0, about 1.31 at 0.5 and the ceiling at 1.
  for (int k = 0; k <= 16; ++k) {
    float t = static_cast<float>(k) / 16;
    hose.emplace_back(0.6f * t, 0.35f + (h - 0.35f) * t * t, -3.2f - 1.5f * t);
  }
  kit.Slot("Pit").AddTube(0, hose, Vector3(1, 0, 0), 0.11f, 0.11f, 14);
  for (float x : {-3.0f, 0.0f, 3.0f}) kit.Box("Glow", Vector3(x, h - 0.05f, 0), Vector3(0.2f, 0.04f, 5));

  DynamometerParts parts;
  parts.root = SceneObject::Create("Dynamometer", parent);
  parts.root->SetLayer(ContentLayers::Environment);
  kit.Emit(&parts.root->transform(), ContentLayers::Environment);

  auto steel = ContentMaterials::Lit(Color(0.62f, 0.63f, 0.66f), 0.7f, 0.9f);
  auto red = ContentMaterials::Lit(Color(0.75f, 0.1f, 0.06f), 0.5f, 0.3f);
  auto frame = ContentMaterials::Lit(Color(0.2f, 0.2f, 0.22f), 0.3f, 0.5f);
  // Roller centres: a wheel of any radius rests between the two rollers of its pair.
  const float gap = 0.2f, centreY = -0.108f, rollerX = 0.8f, rollerLength = 0.78f;
  // Wheel numbers run front left 0, back left 1, back right 2, front right 3, and serve as the
  // index into rolls.
  struct Rig {
    const char* name;
    float z;
    int left, right;  // wheel numbers on each side
  };
  for (Rig rig : {Rig{"front", 1.35f, 0, 3}, Rig{"back", -1.35f, 1, 2}}) {
    SceneObject* o = SceneObject::Create(rig.name, &parts.root->transform());
    o->SetLayer(ContentLayers::Environment);
    o->transform().SetLocalPosition(Vector3(0, 0, rig.z));
    (rig.z > 0 ? parts.front : parts.back) = &o->transform();
    MeshBuilder b(1);
    for (float s : {-1.0f, 1.0f}) {
      // AddBox is given half the roller's length here, where kit.Box is given full sizes.
      b.AddBox(0, Vector3(s * rollerX, -0.32f, 0), Vector3(rollerLength / 2 + 0.06f, 0.06f, gap + 0.2f),
               Rotation::Identity());
      for (float e : {-1.0f, 1.0f})
        for (float zz : {-gap, gap})
          b.AddBox(0, Vector3(s * rollerX + e * (rollerLength / 2 + 0.04f), -0.2f, zz),
                   Vector3(0.03f, 0.12f, 0.06f), Rotation::Identity());
    }
    SceneObject* f = SceneObject::Create("frame", &o->transform());
    f->SetLayer(ContentLayers::Environment);
    f->AddComponent<MeshFilter>()->SetMesh(b.Build());
    f->AddComponent<MeshRenderer>()->SetMaterials({frame});
    for (int side = 0; side < 2; ++side) {
      int wheel = side == 0 ? rig.left : rig.right;
      float x = side == 0 ? -rollerX : rollerX;
      // The roller at +z is stored first, so in a wheel's list index 0 is the front one and 1 the
      // back one.
      for (float zz : {gap, -gap}) {
        // Each roller is an object with its own transform, so that it can turn by itself; the
        // steel and red materials are shared by all eight.
        SceneObject* roller = Cylinder("roller", &o->transform(), kRollerRadius, rollerLength, steel, red);
        roller->transform().SetLocalPosition(Vector3(x, centreY, zz));
        parts.rolls[static_cast<size_t>(wheel)].push_back(&roller->transform());
      }
    }
  }

  SceneObject* sun = SceneObject::Create("Light", &parts.root->transform());
  sun->SetLayer(ContentLayers::Environment);
  sun->transform().SetLocalEulerAngles(Vector3(80, 0, 0));
  parts.light = sun->AddComponent<Light>();
  parts.light->SetColor(Color(0.95f, 0.97f, 1));
  parts.light->SetIntensity(0.9f);
  // Unlike the garage's lamp, this one casts soft shadows, and no culling mask is set on it here.
  parts.light->SetShadows(LightShadows::Soft);
  return parts;
}

}  // namespace gm::content
