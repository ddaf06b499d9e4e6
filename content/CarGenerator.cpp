/*
 * Turns a CarSpec into mesh data, then into scene objects. Generate runs profile, surface, body
 * mesh and trim in that order, then measures traits and viewpoints from the result. Geometry puts
 * sharing in front of it: an engine asset when there is an engine, and below that a table of weak
 * references keyed by style and variant. BuildCar and BuildViews both start from Geometry, so a
 * car and its views agree, and Register wraps the two as prefabs that are built on demand.
 */
#include "content/CarGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "content/BodyMesher.h"
#include "content/BodySurface.h"
#include "content/CarSubMesh.h"
#include "content/CarTrim.h"
#include "content/ContentMaterials.h"
#include "content/MeshBuilder.h"
#include "content/WheelGenerator.h"
#include "platform/core/Asset.h"
#include "platform/core/Engine.h"
#include "platform/math/Rotation.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Resources.h"

namespace gm::content {

namespace {

CarGeometry::Pose LookFrom(const Vector3& position, const Vector3& target) {
  return {position, Rotation::LookRotation(target - position, Vector3(0, 1, 0))};
}

// The four corners from outside and above, the roof from above; each frames its stage's quarter.
std::array<CarGeometry::Pose, 5> Views(const CarTraits& t) {
  std::array<CarGeometry::Pose, 5> views;
  struct Corner {
    int stage;
    float sx, sz;
  };
  // The camera stands back further for longer cars: 4 m of length gives 1.6 + 2 = 3.6 m from the
  // target, as dir has unit length.
  float distance = 1.6f + 0.5f * t.length;
  for (Corner c : {Corner{0, -1, 1}, Corner{1, -1, -1}, Corner{3, 1, -1}, Corner{4, 1, 1}}) {
    Vector3 target(c.sx * 0.3f * t.halfWidth, 0.42f * t.height, c.sz * 0.2f * t.length);
    Vector3 dir = glm::normalize(Vector3(c.sx, 0.7f, c.sz * 0.85f));
    views[static_cast<size_t>(c.stage)] = LookFrom(target + dir * distance, target);
  }
  views[2] = LookFrom(Vector3(0, t.height + 2.2f, -0.55f), Vector3(0, t.height - 0.25f, 0.15f));
  return views;
}

// Field of view that shows the whole car from a pose in a square picture, with a little margin.
float FramingFov(const CarGeometry::Pose& pose, const CarTraits& t) {
  // Takes the corners of the car's bounding box into camera space, where z is depth, and keeps the
  // largest angle off the axis, sideways or up and down.
  Quaternion inv = Rotation::Inverse(pose.rotation);
  float widest = 0;
  for (float x : {-t.halfWidth, t.halfWidth})
    for (float y : {0.0f, t.height})
      for (float z : {-t.length * 0.5f, t.length * 0.5f}) {
        Vector3 local = inv * (Vector3(x, y, z) - pose.position);
        // Corners beside or behind the camera have no usable angle; dividing by a depth near zero
        // would blow up.
        if (local.z <= 0.1f) continue;
        widest = std::max(
            {widest, std::atan(std::fabs(local.x) / local.z), std::atan(std::fabs(local.y) / local.z)});
      }
  // widest is half the view in radians: 0.5 becomes 57.3 degrees, plus 4 of margin, 61.3. The
  // clamp bounds what extreme shapes can ask for.
  return std::clamp(2 * widest * 57.29578f + 4, 20.0f, 100.0f);
}

// The name is left out on purpose of sharing: cars with equal style and variant get the same
// geometry.
std::string CacheKey(const CarSpec& spec) {
  return std::string(BodyStyleName(spec.style)) + "/" + std::to_string(spec.Variant());
}

// A car shape's geometry as one of the engine's cached assets: made when a car of that shape is built (its
// car and views come one after the other) and let go with the other unused assets once the car is gone.
class GeometryAsset : public Asset {
 public:
  explicit GeometryAsset(std::shared_ptr<const CarGeometry> made) : geometry(std::move(made)) {}
  std::shared_ptr<const CarGeometry> geometry;
};

// The geometry of a shape while anyone holds it, so that every holder shares one copy.
std::shared_ptr<const CarGeometry> Shared(const CarSpec& spec) {
  // Weak references let the table find live geometry without keeping it alive.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<const CarGeometry>> held;
  std::string key = CacheKey(spec);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = held.find(key); it != held.end())
      if (auto alive = it->second.lock()) return alive;
  }
  // Generated outside the lock so that other shapes need not wait. Two threads may both make the
  // same shape; the second look at the slot makes them settle on one copy.
  auto made = std::make_shared<const CarGeometry>(CarGenerator::Generate(spec));
  std::lock_guard<std::mutex> lock(mutex);
  std::weak_ptr<const CarGeometry>& slot = held[key];
  if (auto other = slot.lock()) return other;  // another thread made it meanwhile
  slot = made;
  return made;
}

}  // namespace

CarGeometry CarGenerator::Generate(const CarSpec& spec) {
  BodyProfile profile = BodyProfile::For(spec.style, spec.Variant());
  BodySurface surface(profile);
  MeshBuilder builder(kCarSubMeshCount);
  BodyMesher::Result grid = BodyMesher::Build(surface, builder);
  CarTrim::Build(surface, builder);

  CarGeometry g;
  g.vertices = builder.positions();
  g.normals = builder.normals();
  g.colors.assign(g.vertices.size(), Color::White());
  // The builder's sub-mesh numbers are kept as they are, so subMeshes is indexed by CarSubMesh,
  // empty ones included.
  for (int s = 0; s < kCarSubMeshCount; ++s) g.subMeshes.push_back(builder.triangles(s));
  g.gridStations = grid.stations;
  g.gridRing = grid.ringSize;

  const float r = profile.wheelRadius, x = surface.WheelX();
  const float zf = profile.frontAxleZ(), zr = profile.rearAxleZ();
  // The centres lie one wheel radius above y = 0, so the tyres just touch the ground.
  g.wheels = {Vector3(-x, r, zf), Vector3(-x, r, zr), Vector3(x, r, zr), Vector3(x, r, zf)};

  CarTraits& t = g.traits;
  t.length = profile.length;
  t.halfWidth = profile.halfWidth;
  t.height = 0;
  // Measured over the finished vertices, trim included, so roof rails count. It must come before
  // previewDistances and Views, which read it; FramingFov in turn needs the views.
  for (const Vector3& v : g.vertices) t.height = std::max(t.height, v.y);
  t.wheelRadius = r;
  t.wheelbase = profile.wheelbase;
  t.frontAxleZ = zf;
  t.rearAxleZ = zr;
  t.track = 2 * x;
  float zCabin = (profile.ZAt(profile.windshieldTop) + profile.ZAt(profile.rearTop)) * 0.5f;
  BodySurface::Section cabin = surface.At(zCabin);
  // Four fifths of the way up the cabin: with the lower body's top at 0.9 and a cabin of 0.5 the
  // limit is 1.3.
  t.roofY = cabin.mid + cabin.halfHeight + 0.8f * cabin.cabinHeight;
  t.roofPaintingAvailable = !profile.softTop;
  t.previewDistances = Vector2(1.6f + 0.55f * t.length, 0.6f * t.height);
  g.views = Views(t);
  t.iconFov = FramingFov(g.views[4], t);
  return g;
}

std::shared_ptr<const CarGeometry> CarGenerator::Geometry(const CarSpec& spec) {
  // With no engine there is no asset cache, so the geometry lives only as long as callers hold it.
  if (!Engine::Current()) return Shared(spec);
  std::string path = kGeometryPrefix + CacheKey(spec);
  // The loader keeps its own copy of the spec, because it may run after the caller's is gone.
  if (!Resources::Exists(path))
    Resources::RegisterAsset(path, [spec] { return std::make_shared<GeometryAsset>(Shared(spec)); });
  auto asset = Resources::Load<GeometryAsset>(path);
  return asset ? asset->geometry : Shared(spec);
}

SceneObject* CarGenerator::BuildCar(const CarSpec& spec, Transform* parent, const Decorator& decorate) {
  auto geometry = Geometry(spec);
  SceneObject* root = SceneObject::Create(spec.name, parent);
  root->SetActive(false);

  SceneObject* body = SceneObject::Create("body", &root->transform());
  body->AddComponent<MeshFilter>()->SetMesh(geometry->MakeMesh());
  // The tools reshape the drawn mesh; the picking ray hits the body as authored, from a mesh of its own.
  body->AddComponent<MeshCollider>()->SetMesh(geometry->MakeMesh());
  auto* renderer = body->AddComponent<MeshRenderer>();
  auto paint = ContentMaterials::Get(ContentMaterials::Paint);
  // One material per sub-mesh, in CarSubMesh order; a change to that enum has to be made here too.
  renderer->SetMaterials(
      {paint, ContentMaterials::Get(ContentMaterials::Glass), ContentMaterials::Get(ContentMaterials::Trim),
       ContentMaterials::Get(ContentMaterials::Chrome), ContentMaterials::Get(ContentMaterials::Headlight),
       ContentMaterials::Get(ContentMaterials::Taillight)});

  CarParts parts;
  parts.root = root;
  parts.body = &body->transform();
  parts.bodyRenderer = renderer;
  parts.paintMaterial = paint;
  parts.traits = geometry->traits;
  // Points at the caller's spec, not a copy. For a registered prefab that is the one held by its
  // builder function.
  parts.spec = &spec;
  for (int w = 0; w < 4; ++w) {
    SceneObject* marker = SceneObject::Create("wheel_" + std::to_string(w), &root->transform());
    const Vector3& c = geometry->wheels[static_cast<size_t>(w)];
    marker->transform().SetLocalPosition(c);
    parts.wheelMarkers[static_cast<size_t>(w)] = &marker->transform();
    if (!spec.wheelChangeAvailable) {
      SceneObject* wheel = WheelGenerator::BuildWheelLook(spec.fixedRim, &marker->transform());
      // The centre's height is the wheel radius, so d is the diameter: a centre at 0.32 scales the
      // wheel by 0.64.
      float d = 2 * c.y;
      wheel->transform().SetLocalScale(Vector3(d, d, d));
      // Half a turn about z makes the wheel's outer face look right instead of left.
      if (c.x > 0) wheel->transform().SetLocalRotation(Rotation::Euler(0, 0, 180));
    }
  }
  if (decorate) decorate(parts);
  root->SetActive(true);
  return root;
}

// The poses were computed with the car at the origin, so they fit the car only when both roots are
// placed alike.
SceneObject* CarGenerator::BuildViews(const CarSpec& spec, Transform* parent) {
  auto geometry = Geometry(spec);
  SceneObject* root = SceneObject::Create("views", parent);
  for (int i = 0; i < 5; ++i) {
    SceneObject* v = SceneObject::Create("view_" + std::to_string(i), &root->transform());
    const CarGeometry::Pose& p = geometry->views[static_cast<size_t>(i)];
    v->transform().SetLocalPosition(p.position);
    v->transform().SetLocalRotation(p.rotation);
  }
  return root;
}

// Both functions capture the spec by value and may outlive the caller's; nothing is built until a
// prefab is asked for.
void CarGenerator::Register(const CarSpec& spec, Decorator decorate) {
  std::string base = kPrefix + spec.name;
  Resources::RegisterPrefab(base + kCarSuffix,
                            [spec, decorate](Transform* parent) { return BuildCar(spec, parent, decorate); });
  Resources::RegisterPrefab(base + kViewsSuffix,
                            [spec](Transform* parent) { return BuildViews(spec, parent); });
}

}  // namespace gm::content
