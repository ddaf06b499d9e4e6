/*
 * Builds wheel and brake objects from code, with meshes made of revolved profiles and
 * superellipsoid bars. A design's rim ratio and dish fix the rim radius and hub face, and the
 * tyre, rim and screws are placed from these same two values so that they fit together. The plain
 * look creates the tyre and rim children, and the full wheel takes that look and adds colliders
 * and screws by child index, so the order of creation matters. Registration only stores builders;
 * the meshes are made when a builder runs.
 */
#include "content/WheelGenerator.h"

#include <cmath>
#include <vector>

#include "content/ContentMaterials.h"
#include "content/MeshBuilder.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"

namespace gm::content {

namespace {
constexpr float kPi = 3.14159265358979f;
using PP = MeshBuilder::ProfilePoint;

// The rim face's outer edge along the axle (negative: outwards), the hub and the bolt circle.
constexpr float kFaceA = -0.15f;
constexpr float kHubRadius = 0.11f;
// Screw heads cover radii 0.053 to 0.091, which fits between the centre cap (0.044) and the hub's
// edge (0.11).
constexpr float kBoltCircle = 0.072f;
constexpr float kScrewHeadRadius = 0.019f;
constexpr float kScrewLength = 0.1f;

float RimRadius(const WheelDesign& d) {
  return WheelGenerator::kTireRadius * d.rimRatio;
}
// A larger dish moves the hub inwards, towards +x: 0.03 gives -0.12.
float HubFace(const WheelDesign& d) {
  return kFaceA + d.dish;
}
// Angle 0 points along +y and grows towards +z; a is the position along the axle.
Vector3 Radial(float a, float r, float angle) {
  return Vector3(a, r * std::cos(angle), r * std::sin(angle));
}

// A bar between two points, its thin side along the axle.
void Spoke(MeshBuilder& b, const Vector3& from, const Vector3& to, float width, float thickness) {
  Vector3 dir = to - from;
  float len = glm::length(dir);
  // Points that coincide give no direction, and the division below would be by zero.
  if (len < 1e-4f) return;
  Quaternion q = Rotation::LookRotation(dir / len, Vector3(1, 0, 0));
  // The rotation lays local z along the bar and local y along the axle, hence the order of the
  // half sizes. The extra 0.008 pushes both ends into the hub and barrel, so no gap shows at the
  // joints.
  b.AddSuperellipsoid(0, (from + to) * 0.5f, Vector3(width * 0.5f, thickness * 0.5f, len * 0.5f + 0.008f), q,
                      0.45f, 0.5f, 6, 10);
}

SceneObject* MeshChild(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh,
                       std::vector<std::shared_ptr<Material>> materials) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  o->AddComponent<MeshRenderer>()->SetMaterials(std::move(materials));
  return o;
}
}  // namespace

std::shared_ptr<Mesh> WheelGenerator::TireMesh(const WheelDesign& d) {
  // The bead sits 0.01 above the barrel radius, below the top of the rim's outer lip (0.035 above
  // it).
  const float rim = RimRadius(d) + 0.01f, w = kTireHalfWidth, R = kTireRadius;
  // Widest point of the side wall, halfway up. The profile relies on it lying above rim + 0.04,
  // which holds for rim ratios below 0.82.
  const float wall = (rim + R) * 0.5f;
  std::vector<PP> p = {{-w + 0.015f, rim, true},  {-w + 0.002f, rim + 0.04f}, {-w, wall},
                       {-w + 0.006f, R - 0.035f}, {-w + 0.03f, R - 0.006f},   {-w + 0.06f, R}};
  // Three grooves round the tread.
  for (float g : {-0.07f, 0.0f, 0.07f}) {
    // Points must keep running from -x to +x. The outermost groove edges, at 0.084 either side,
    // stay inside the tread's ends at 0.12.
    p.push_back({g - 0.014f, R, true});
    p.push_back({g - 0.01f, R - 0.012f, true});
    p.push_back({g + 0.01f, R - 0.012f, true});
    p.push_back({g + 0.014f, R, true});
  }
  // The first six points with the sign of x flipped and in reverse order, so the profile carries
  // on down the inner side.
  std::vector<PP> mirror = {{w - 0.06f, R}, {w - 0.03f, R - 0.006f},   {w - 0.006f, R - 0.035f},
                            {w, wall},      {w - 0.002f, rim + 0.04f}, {w - 0.015f, rim, true}};
  p.insert(p.end(), mirror.begin(), mirror.end());
  MeshBuilder b(1);
  b.AddRevolution(0, p, 48, Vector3(0), Rotation::Identity());
  return b.Build();
}

std::shared_ptr<Mesh> WheelGenerator::RimMesh(const WheelDesign& d) {
  const float rr = RimRadius(d), hub = HubFace(d);
  MeshBuilder b(1);
  // Barrel with its outer lip.
  b.AddRevolution(0,
                  {{kFaceA - 0.02f, rr + 0.03f, true},
                   {kFaceA, rr + 0.035f},
                   {kFaceA + 0.015f, rr + 0.008f, true},
                   {0.16f, rr, true},
                   {0.175f, rr + 0.014f, true},
                   {0.175f, rr - 0.014f, true},
                   {kFaceA + 0.01f, rr - 0.02f, true},
                   {kFaceA - 0.02f, rr - 0.006f, true}},
                  40, Vector3(0), Rotation::Identity());
  // Hub and centre cap.
  b.AddRevolution(0, {{hub, 0}, {hub, kHubRadius, true}, {hub + 0.05f, kHubRadius, true}, {hub + 0.05f, 0}},
                  28, Vector3(0), Rotation::Identity());
  b.AddRevolution(0,
                  {{hub - 0.028f, 0},
                   {hub - 0.024f, 0.028f},
                   {hub - 0.008f, 0.044f, true},
                   {hub, 0.044f, true},
                   {hub, 0}},
                  20, Vector3(0), Rotation::Identity());
  // Spokes start at 0.0935, inside the hub's radius, so their roots are buried in it.
  const float hubR = kHubRadius * 0.85f, rimR = rr - 0.004f;
  // The 0.018 is half the spoke thickness, which brings the front of the bars about level with the
  // hub face.
  const float hubA = hub + 0.018f, rimA = kFaceA + 0.012f;
  const float thickness = 0.036f;
  const float twist = d.twist * kPi / 180, split = d.split * kPi / 180;
  for (int k = 0; k < d.spokes; ++k) {
    float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(d.spokes);
    Vector3 from = Radial(hubA, hubR, t);
    switch (d.pattern) {
      case WheelDesign::Pattern::Straight:
        Spoke(b, from, Radial(rimA, rimR, t), d.spokeWidth, thickness);
        break;
      // Both arms share one root and part towards the rim: with five spokes, no twist and a split
      // of 7, spoke 1 at 72 degrees ends at 65 and 79.
      case WheelDesign::Pattern::Split:
        for (float s : {-split, split})
          Spoke(b, from, Radial(rimA, rimR, t + twist + s), d.spokeWidth, thickness);
        break;
      case WheelDesign::Pattern::Twisted:
      case WheelDesign::Pattern::Turbine:
        Spoke(b, from, Radial(rimA, rimR, t + twist), d.spokeWidth, thickness);
        break;
      // Here twist is a spread to both sides. With ten spokes and 18 degrees, neighbouring arms
      // meet at the rim (0 + 18 and 36 - 18); a wider spread makes them cross.
      case WheelDesign::Pattern::Lattice:
        for (float s : {-twist, twist})
          Spoke(b, from, Radial(rimA, rimR, t + s), d.spokeWidth, thickness * 0.8f);
        break;
    }
  }
  // The turbine shares the twisted spokes and adds a disc over their inner part, set 0.004 behind
  // the hub face.
  if (d.pattern == WheelDesign::Pattern::Turbine)
    b.AddRevolution(0,
                    {{hub + 0.004f, 0},
                     {hub + 0.004f, rr * 0.55f, true},
                     {hub + 0.02f, rr * 0.55f, true},
                     {hub + 0.02f, 0}},
                    32, Vector3(0), Rotation::Identity());
  return b.Build();
}

std::shared_ptr<Mesh> WheelGenerator::ScrewMesh() {
  MeshBuilder b(1);
  // Hex head outwards (-x), shank inwards.
  b.AddRevolution(0, {{-0.022f, 0}, {-0.022f, kScrewHeadRadius, true}, {0, kScrewHeadRadius, true}, {0, 0}},
                  6, Vector3(0), Rotation::Euler(30, 0, 0));
  // The origin lies under the head, so a screw placed on the hub face rests its head there. The
  // shank starts 0.001 inside the head to leave no seam.
  b.AddRevolution(0, {{-0.001f, 0}, {-0.001f, 0.008f, true}, {kScrewLength, 0.008f, true}, {kScrewLength, 0}},
                  10, Vector3(0), Rotation::Identity());
  return b.Build();
}

std::shared_ptr<Mesh> WheelGenerator::BrakeMesh() {
  MeshBuilder b(2);
  b.AddRevolution(0,
                  {{-0.02f, 0.09f, true}, {0.02f, 0.09f, true}, {0.02f, 0.25f, true}, {-0.02f, 0.25f, true}},
                  40, Vector3(0), Rotation::Identity());
  b.AddRevolution(0, {{-0.05f, 0}, {-0.05f, 0.1f, true}, {-0.015f, 0.1f, true}, {-0.015f, 0}}, 24, Vector3(0),
                  Rotation::Identity());
  // The calliper grips the disc's edge towards the back and top.
  float angle = 60 * kPi / 180;
  // Up and towards -z, at right angles to the tangent below. The calliper spans radii 0.185 to
  // 0.285 and so straddles the disc's edge at 0.25.
  Vector3 radial(0, std::cos(angle), -std::sin(angle));
  Vector3 tangent(0, std::sin(angle), std::cos(angle));
  b.AddSuperellipsoid(1, radial * 0.235f, Vector3(0.045f, 0.05f, 0.09f),
                      Rotation::LookRotation(tangent, radial), 0.4f, 0.4f, 8, 12);
  return b.Build();
}

SceneObject* WheelGenerator::BuildWheelLook(int id, Transform* parent) {
  WheelDesign d = WheelDesign::For(id);
  SceneObject* root = SceneObject::Create("wheel_" + std::to_string(id), parent);
  MeshChild("tire", &root->transform(), TireMesh(d), {ContentMaterials::Get(ContentMaterials::Tire)});
  MeshChild("rim", &root->transform(), RimMesh(d), {ContentMaterials::Get(ContentMaterials::RimPath(id))});
  return root;
}

SceneObject* WheelGenerator::BuildWheel(int id, Transform* parent) {
  WheelDesign d = WheelDesign::For(id);
  SceneObject* root = BuildWheelLook(id, parent);
  // Children 0 and 1 are the tyre and rim made by the look builder; the screws come after them.
  // Each collider reuses the mesh its child displays.
  for (int i = 0; i < 2; ++i) {
    SceneObject* part = root->Child(i);
    auto* collider = part->AddComponent<MeshCollider>();
    collider->SetMesh(part->GetComponent<MeshFilter>()->mesh());
    collider->SetConvex(true);
  }
  auto screwMesh = ScrewMesh();
  auto screwMaterial = ContentMaterials::Get(ContentMaterials::Screw);
  const float hub = HubFace(d);
  const int count = d.screws < 5 ? 5 : d.screws;
  for (int k = 0; k < count; ++k) {
    // The half step puts five screws at 36, 108, 180, 252 and 324 degrees, midway between the
    // roots of a five-spoke rim.
    float t = 2 * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(count);
    SceneObject* screw = MeshChild(kScrewName, &root->transform(), screwMesh, {screwMaterial});
    screw->transform().SetLocalPosition(Radial(hub, kBoltCircle, t));
    auto* body = screw->AddComponent<Rigidbody>();
    // A kinematic body ignores gravity and stays in the hub. Gravity is already on, so the screw
    // falls once the kinematic flag is cleared.
    body->SetKinematic(true);
    body->SetUseGravity(true);
    body->SetMass(0.05f);
    auto* box = screw->AddComponent<BoxCollider>();
    // Head and shank together run from -0.022 to 0.1, so the box is 0.122 long and centred at
    // 0.039.
    box->SetCenter(Vector3((kScrewLength - 0.022f) * 0.5f, 0, 0));
    box->SetSize(Vector3(kScrewLength + 0.022f, 2 * kScrewHeadRadius, 2 * kScrewHeadRadius));
  }
  return root;
}

SceneObject* WheelGenerator::BuildBrake(Transform* parent) {
  SceneObject* root = SceneObject::Create("brake", parent);
  root->AddComponent<MeshFilter>()->SetMesh(BrakeMesh());
  // The order follows the sub-meshes: disc first, then calliper.
  root->AddComponent<MeshRenderer>()->SetMaterials(
      {ContentMaterials::Get(ContentMaterials::BrakeDisc), ContentMaterials::Get(ContentMaterials::Caliper)});
  return root;
}

void WheelGenerator::Register(int count) {
  // The id is captured by value because the builder outlives the loop. With a count of 0 only the
  // brake is registered.
  for (int id = 0; id < count; ++id)
    Resources::RegisterPrefab(WheelPath(id), [id](Transform* parent) { return BuildWheel(id, parent); });
  Resources::RegisterPrefab(kBrakePath, [](Transform* parent) { return BuildBrake(parent); });
}

}  // namespace gm::content
