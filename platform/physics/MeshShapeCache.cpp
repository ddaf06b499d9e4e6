#include "platform/physics/MeshShapeCache.h"

#include <LinearMath/btConvexHullComputer.h>

#include "platform/core/Console.h"

namespace gm {

std::shared_ptr<BakedMesh> MeshShapeCache::Get(const std::shared_ptr<Mesh>& mesh, bool convex) {
  if (!mesh) return nullptr;
  Key key{mesh.get(), mesh->version(), convex};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    auto source = it->second.source.lock();
    if (source == mesh)
      if (auto baked = it->second.baked.lock()) return baked;
  }
  Prune();
  std::shared_ptr<BakedMesh> baked = convex ? BakeConvex(*mesh) : BakeExact(*mesh);
  if (baked) entries_[key] = Entry{mesh, baked};
  return baked;
}

int MeshShapeCache::liveCount() const {
  int n = 0;
  for (auto& [key, e] : entries_)
    if (!e.baked.expired()) ++n;
  return n;
}

void MeshShapeCache::Prune() {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = (it->second.baked.expired() || it->second.source.expired()) ? entries_.erase(it) : std::next(it);
}

std::shared_ptr<BakedMesh> MeshShapeCache::BakeExact(const Mesh& mesh) {
  auto b = std::make_shared<BakedMesh>();
  const auto& v = mesh.vertices();
  b->positions.reserve(v.size() * 3);
  for (const Vector3& p : v) {
    b->positions.push_back(p.x);
    b->positions.push_back(p.y);
    b->positions.push_back(p.z);
  }
  int meshTriangle = 0;
  bool dropped = false;
  std::vector<int> map;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    for (size_t i = 0; i + 2 < tris.size(); i += 3, ++meshTriangle) {
      if (tris[i] >= v.size() || tris[i + 1] >= v.size() || tris[i + 2] >= v.size()) {
        dropped = true;
        continue;
      }
      for (int k = 0; k < 3; ++k) b->indices.push_back(static_cast<int>(tris[i + k]));
      map.push_back(meshTriangle);
    }
  }
  if (dropped) {
    Console::Warning("mesh collider: triangles with vertex indices out of range are ignored");
    b->meshTriangle = std::move(map);
  }
  if (b->indices.empty()) return nullptr;
  b->triangles = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(b->indices.size() / 3), b->indices.data(), 3 * static_cast<int>(sizeof(int)),
      static_cast<int>(v.size()), b->positions.data(), 3 * static_cast<int>(sizeof(btScalar)));
  b->tree = std::make_unique<btBvhTriangleMeshShape>(b->triangles.get(), true, true);
  return b;
}

namespace {

// The faces of a computed hull as planes; the computer winds every face anticlockwise seen from outside, so
// Newell's normal points out. A flat hull has two opposite faces.
std::vector<btVector4> HullPlanes(const btConvexHullComputer& hull) {
  std::vector<btVector4> planes;
  planes.reserve(static_cast<size_t>(hull.faces.size()));
  for (int f = 0; f < hull.faces.size(); ++f) {
    // Newell's normal over the face's corners holds up for faces with nearly collinear corners.
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    btVector3 n(0, 0, 0), centre(0, 0, 0);
    int corners = 0;
    do {
      const btVector3& a = hull.vertices[e->getSourceVertex()];
      const btVector3& b = hull.vertices[e->getTargetVertex()];
      n += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                     (a.x() - b.x()) * (a.y() + b.y()));
      centre += a;
      ++corners;
      e = e->getNextEdgeOfFace();
    } while (e != first && corners <= hull.vertices.size());
    if (corners < 3 || n.length2() <= 0) return {};
    n.normalize();
    centre /= static_cast<btScalar>(corners);
    planes.emplace_back(n.x(), n.y(), n.z(), -n.dot(centre));
  }
  return planes;
}

}  // namespace

std::shared_ptr<BakedMesh> MeshShapeCache::BakeConvex(const Mesh& mesh) {
  const auto& v = mesh.vertices();
  if (v.empty()) return nullptr;
  auto b = std::make_shared<BakedMesh>();
  b->convex = true;
  std::vector<double> coords;
  coords.reserve(v.size() * 3);
  for (const Vector3& p : v) {
    coords.push_back(p.x);
    coords.push_back(p.y);
    coords.push_back(p.z);
  }
  btConvexHullComputer hull;
  hull.compute(coords.data(), 3 * static_cast<int>(sizeof(double)), static_cast<int>(v.size()), 0, 0);
  if (hull.vertices.size() > 0) {
    for (int i = 0; i < hull.vertices.size(); ++i) b->hull.push_back(hull.vertices[i]);
    b->planes = HullPlanes(hull);
  } else {
    // Degenerate input (a point or a line): collide with the points themselves.
    for (const Vector3& p : v) b->hull.emplace_back(p.x, p.y, p.z);
  }
  return b;
}

}  // namespace gm
