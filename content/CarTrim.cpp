/*
 * Adds the parts that sit on a car's body: bumpers, grille, lamps, mirrors, handles, sills, arch
 * flares, exhaust and some extras by style. Each function picks a height and a side or end
 * position from the profile, asks BodySurface where the skin is there, and adds shapes to the
 * builder under a CarSubMesh number. Nothing is passed between the parts except the builder. A
 * skin query that returns 0 means that it missed the body, and each part then drops out or falls
 * back on a fixed position.
 */
#include "content/CarTrim.h"

#include <algorithm>
#include <cmath>

#include "content/CarSubMesh.h"
#include "platform/math/Rotation.h"

namespace gm::content {

namespace {

// Yaw that turns a part's +z towards the skin's outward direction at (x, y) on the nose (front) or tail.
float EndYaw(const BodySurface& s, float x, float y, bool front) {
  // The slope comes from two skin points 3 cm apart. Where the nose falls back 3 cm over that
  // step, the slope is -1 and the yaw 45 degrees, towards +x.
  const float dx = 0.03f;
  float z0 = front ? s.FrontZ(x, y) : s.RearZ(x, y);
  float z1 = front ? s.FrontZ(x + dx, y) : s.RearZ(x + dx, y);
  float slope = (z1 - z0) / dx;
  return -std::atan(slope) * 57.29578f;
}

void Lamps(const BodySurface& s, MeshBuilder& b, bool front) {
  const BodyProfile& p = s.profile();
  float hl = p.halfLength();
  float zEnd = front ? hl * 0.97f : -hl * 0.97f;
  float bottom = s.Bottom(zEnd), belt = s.Belt(zEnd);
  // Heights are fractions of the span from bottom to belt, so the lamps follow the style: with 0.2
  // and 0.9, the front ones sit at 0.704.
  float y = bottom + (belt - bottom) * (front ? 0.72f : 0.74f);
  float xs = p.halfWidth * (front ? 0.66f : 0.7f);
  Vector3 half = front ? Vector3(0.17f, 0.055f, 0.05f) : Vector3(0.15f, 0.06f, 0.05f);
  if (p.style == BodyStyle::Van || p.style == BodyStyle::Pickup) half = Vector3(0.13f, 0.1f, 0.05f);
  for (float side : {-1.0f, 1.0f}) {
    float x = side * xs;
    float z = front ? s.FrontZ(x, y) : s.RearZ(x, y);
    if (z == 0) continue;
    // Sinks the centre 35 mm into the body; with a half depth of 50 mm about 15 mm of the lamp
    // stands out.
    z += front ? -0.035f : 0.035f;
    Quaternion q = Rotation::Euler(0, EndYaw(s, x, y, front), 0);
    b.AddSuperellipsoid(front ? kCarHeadlight : kCarTaillight, Vector3(x, y, z), half, q, 0.35f, 0.4f, 8, 16);
  }
}

void Bumper(const BodySurface& s, MeshBuilder& b, bool front) {
  const BodyProfile& p = s.profile();
  float hl = p.halfLength();
  float zEnd = front ? hl * 0.98f : -hl * 0.98f;
  float y = s.Bottom(zEnd) + 0.1f;
  float z = front ? s.FrontZ(0, y) : s.RearZ(0, y);
  if (z == 0) return;
  // Half of the 0.14 m half depth is sunk, which leaves the bumper 7 cm proud of the skin at the
  // centre line.
  z += front ? -0.07f : 0.07f;
  Vector3 half(p.halfWidth * 0.9f, 0.085f, 0.14f);
  b.AddSuperellipsoid(kCarTrim, Vector3(0, y, z), half, Rotation::Identity(), 0.35f, 0.55f, 8, 28);
}

void Grille(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  float hl = p.halfLength();
  float bottom = s.Bottom(hl * 0.97f), belt = s.Belt(hl * 0.97f);
  float y = bottom + (belt - bottom) * 0.48f;
  float z = s.FrontZ(0, y);
  if (z == 0) return;
  bool tall = p.style == BodyStyle::Van || p.style == BodyStyle::Pickup;
  Vector3 half(p.halfWidth * (tall ? 0.46f : 0.34f), tall ? 0.12f : 0.06f, 0.04f);
  b.AddSuperellipsoid(kCarTrim, Vector3(0, y, z - 0.02f), half, Rotation::Identity(), 0.3f, 0.3f, 6, 20);
  // Bars across the grille.
  int bars = tall ? 3 : 2;
  for (int i = 0; i < bars; ++i) {
    // Splits the grille's height into equal bands with a bar in the middle of each: two bars on a
    // half height of 0.06 sit at y - 0.03 and y + 0.03.
    float by = y - half.y + (2 * half.y) * (static_cast<float>(i) + 0.5f) / static_cast<float>(bars);
    // The bar's front is at z + 0.027 and the grille's at z + 0.02, so the chrome shows by 7 mm.
    b.AddSuperellipsoid(kCarChrome, Vector3(0, by, z + 0.015f), Vector3(half.x * 0.96f, 0.008f, 0.012f),
                        Rotation::Identity(), 0.5f, 0.3f, 4, 12);
  }
}

void Mirrors(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  // On the cabin side just behind the windscreen pillar, a little above the belt.
  float z = s.RampZ(true, 0.97f) - 0.06f;
  BodySurface::Section sec = s.At(z);
  if (sec.cabinHeight <= 0) return;
  // x is found first, 8 percent up the cabin side, and TopY then gives the height of the skin at
  // that x, so the arm starts on the glass line.
  float x = s.CabinX(sec, 0.08f);
  float y = s.TopY(sec, x);
  (void)p;
  for (float side : {-1.0f, 1.0f}) {
    // The housing begins 25 mm outside the cabin side; the arm below runs from 20 mm inside it to
    // 80 mm outside and so joins the two.
    Vector3 c(side * (x + 0.1f), y + 0.02f, z);
    b.AddSuperellipsoid(kCarTrim, c, Vector3(0.075f, 0.055f, 0.04f), Rotation::Euler(0, side * 10, 0), 0.5f,
                        0.5f, 6, 12);
    b.AddSuperellipsoid(kCarTrim, Vector3(side * (x + 0.03f), y + 0.005f, z + 0.005f),
                        Vector3(0.05f, 0.014f, 0.022f), Rotation::Identity(), 0.6f, 0.6f, 4, 8);
  }
}

void Handles(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  std::vector<float> zs = {p.ZAt(p.windshieldTop) - 0.55f};
  // A second handle needs a pillar to sit behind, and coupes get one handle a side whatever their
  // pillars.
  if (!p.pillars.empty() && p.style != BodyStyle::Coupe) zs.push_back(p.ZAt(p.pillars.front()) - 0.5f);
  for (float z : zs) {
    float y = s.Belt(z) - 0.1f;
    float x = s.SideX(y, z);
    if (x <= 0) continue;
    for (float side : {-1.0f, 1.0f})
      b.AddSuperellipsoid(kCarChrome, Vector3(side * (x + 0.004f), y, z), Vector3(0.014f, 0.016f, 0.075f),
                          Rotation::Identity(), 0.5f, 0.5f, 4, 10);
  }
}

void Sills(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  // Keeps the sill's ends 4 cm clear of both arches. If the wheelbase leaves no room between them,
  // z0 is not above z1 and no sill is added.
  float gap = s.ArchRadius() + 0.04f;
  float z0 = p.frontAxleZ() - gap, z1 = p.rearAxleZ() + gap;
  if (z0 <= z1) return;
  float zc = (z0 + z1) * 0.5f;
  float y = s.Bottom(zc) + 0.05f;
  float x = s.SideX(y, zc);
  if (x <= 0) x = p.halfWidth * 0.9f;
  for (float side : {-1.0f, 1.0f})
    b.AddSuperellipsoid(kCarTrim, Vector3(side * (x - 0.005f), y, zc),
                        Vector3(0.03f, 0.045f, (z0 - z1) * 0.5f), Rotation::Identity(), 0.4f, 0.3f, 6, 12);
}

// Black flares round the wheel arches, over the lip where the skin turns in.
void ArchFlares(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  const float R = p.wheelRadius, rho = s.ArchRadius() - 0.045f;
  for (float axle : {p.frontAxleZ(), p.rearAxleZ()}) {
    float bottom = s.Bottom(axle) + 0.02f;
    // The angle at which the flare's circle meets the height just above the body's bottom; the
    // clamp keeps asin defined if it never does. With bottom - R at half of -rho, start is -30
    // degrees and the path runs over the top to 210.
    float start = std::asin(std::clamp((bottom - R) / rho, -1.0f, 1.0f));
    const int steps = 28;
    for (float side : {-1.0f, 1.0f}) {
      std::vector<Vector3> path;
      for (int k = 0; k <= steps; ++k) {
        float t = start + (3.14159265f - 2 * start) * static_cast<float>(k) / steps;
        float y = R + rho * std::sin(t), z = axle + rho * std::cos(t);
        float x = s.SideX(y, z);
        // Some path points can lie above or below the side's outline, where SideX gives 0; without
        // the fallback the tube would jump to the centre line.
        if (x <= 0) x = p.halfWidth * 0.9f;
        path.emplace_back(side * (x - 0.012f), y, z);
      }
      b.AddTube(kCarTrim, path, Vector3(1, 0, 0), 0.03f, 0.055f, 10);
    }
  }
}

void Exhaust(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  float hl = p.halfLength();
  float y = s.Bottom(-hl * 0.95f) + 0.03f;
  float x = p.halfWidth * 0.5f;
  float z = s.RearZ(x, y + 0.06f);
  // The skin is sampled 6 cm above the pipe, and a miss still leaves the exhaust near the tail.
  if (z == 0) z = -hl * 0.95f;
  // The profile turns back on itself at 0.04: the radius drops from 0.036 to 0.028 and returns to
  // -0.02, which makes a mouth 6 cm deep with a closed floor.
  std::vector<MeshBuilder::ProfilePoint> tube = {
      {-0.2f, 0}, {-0.2f, 0.032f, true}, {0.04f, 0.036f, true}, {0.04f, 0.028f, true}, {-0.02f, 0.028f, true},
      {-0.02f, 0}};
  b.AddRevolution(kCarChrome, tube, 14, Vector3(x, y, z - 0.02f), Rotation::Euler(0, 90, 0));
}

void StyleExtras(const BodySurface& s, MeshBuilder& b) {
  const BodyProfile& p = s.profile();
  if (p.bed) {
    // The liner runs from just behind the rear glass to 16 cm short of the tail. It is flat, at
    // the height of the body's top in the middle of that span.
    float z0 = p.ZAt(p.rearBase) - 0.06f, z1 = -p.halfLength() + 0.16f;
    float zc = (z0 + z1) * 0.5f;
    BodySurface::Section sec = s.At(zc);
    float top = s.TopY(sec, 0);
    b.AddSuperellipsoid(kCarTrim, Vector3(0, top + 0.004f, zc),
                        Vector3(sec.halfWidth * 0.86f, 0.012f, (z0 - z1) * 0.5f), Rotation::Identity(), 0.2f,
                        0.2f, 4, 16);
    // Ribs of the liner.
    for (int i = -3; i <= 3; ++i)
      b.AddSuperellipsoid(kCarTrim, Vector3(i * sec.halfWidth * 0.22f, top + 0.018f, zc),
                          Vector3(0.02f, 0.01f, (z0 - z1) * 0.48f), Rotation::Identity(), 0.5f, 0.3f, 4, 8);
  }
  if (p.style == BodyStyle::Van) {
    float z0 = p.ZAt(p.windshieldTop) - 0.2f, z1 = p.ZAt(p.rearTop) + 0.15f;
    float zc = (z0 + z1) * 0.5f;
    BodySurface::Section sec = s.At(zc);
    for (float side : {-1.0f, 1.0f}) {
      // The roof rails sit at 70 percent of the cabin's half width; TopY at that x lets them
      // follow the roof's curve, 4 cm above it.
      float x = side * sec.cabinHalfWidth * 0.7f;
      float y = s.TopY(sec, x) + 0.04f;
      b.AddSuperellipsoid(kCarTrim, Vector3(x, y, zc), Vector3(0.025f, 0.02f, (z0 - z1) * 0.5f),
                          Rotation::Identity(), 0.5f, 0.5f, 4, 8);
    }
  }
}

}  // namespace

// The order of the calls sets the order in which parts enter the builder, so changing it changes
// the mesh arrays and CarGeometry::Hash, even if the car looks the same.
void CarTrim::Build(const BodySurface& surface, MeshBuilder& builder) {
  Bumper(surface, builder, true);
  Bumper(surface, builder, false);
  Grille(surface, builder);
  Lamps(surface, builder, true);
  Lamps(surface, builder, false);
  Mirrors(surface, builder);
  Handles(surface, builder);
  Sills(surface, builder);
  ArchFlares(surface, builder);
  Exhaust(surface, builder);
  StyleExtras(surface, builder);
}

}  // namespace gm::content
