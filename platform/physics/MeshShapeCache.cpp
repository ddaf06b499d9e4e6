/*
 * Turns meshes into Bullet collision data and shares each result by content. Get hashes the mesh,
 * confirms a candidate against the real data, and bakes only when no live match is found. Entries
 * hold weak pointers, so the callers' shared pointers decide how long a bake lives, and expired
 * entries are dropped before the next bake.
 */
#include "platform/physics/MeshShapeCache.h"

#include <LinearMath/btConvexHullComputer.h>

#include "platform/core/Console.h"

namespace gm {

std::shared_ptr<BakedMesh> MeshShapeCache::Get(const std::shared_ptr<Mesh>& mesh, bool convex) {
  if (!mesh) return nullptr;
  const uint64_t hash = Hash(*mesh);
  for (const Entry& e : entries_)
    if (e.hash == hash && e.convex == convex)
      if (auto baked = e.baked.lock(); baked && BakedFrom(*baked, *mesh)) return baked;
  Prune();
  std::shared_ptr<BakedMesh> baked = convex ? BakeConvex(*mesh) : BakeExact(*mesh);
  // Null results count too, and they are not cached, so an empty mesh is tried again on each call.
  ++bakes_;
  if (baked) entries_.push_back(Entry{hash, convex, baked});
  return baked;
}

int MeshShapeCache::liveCount() const {
  int n = 0;
  for (const Entry& e : entries_)
    if (!e.baked.expired()) ++n;
  return n;
}

void MeshShapeCache::Prune() {
  std::erase_if(entries_, [](const Entry& e) { return e.baked.expired(); });
}

uint64_t MeshShapeCache::Hash(const Mesh& mesh) {
  // FNV-1a over the bytes of the vertices and of each sub-mesh's triangles.
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  const auto& v = mesh.vertices();
  const size_t count = v.size();
  // Hashing each length before its data marks where one list ends, so moving bytes from one list
  // to the next changes the hashed stream.
  add(&count, sizeof count);
  add(v.data(), v.size() * sizeof(Vector3));
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    const size_t n = tris.size();
    add(&n, sizeof n);
    add(tris.data(), tris.size() * sizeof(uint32_t));
  }
  return h;
}

// Whether the bake holds exactly what baking the mesh now would give (a matching hash is not proof).
bool MeshShapeCache::BakedFrom(const BakedMesh& baked, const Mesh& mesh) {
  const auto& v = mesh.vertices();
  // A hull is built from vertices alone, so different triangles cannot make it stale.
  if (baked.convex) return baked.source == v;
  if (baked.positions.size() != v.size() * 3) return false;
  for (size_t i = 0; i < v.size(); ++i)
    if (baked.positions[i * 3] != v[i].x || baked.positions[i * 3 + 1] != v[i].y ||
        baked.positions[i * 3 + 2] != v[i].z)
      return false;
  // The triangles, with the bad ones dropped as the bake drops them.
  size_t next = 0;
  // Runs on across sub-meshes and past dropped triangles, to match the numbers BakeExact stores.
  int meshTriangle = 0;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    for (size_t i = 0; i + 2 < tris.size(); i += 3, ++meshTriangle) {
      if (tris[i] >= v.size() || tris[i + 1] >= v.size() || tris[i + 2] >= v.size()) continue;
      // next is an offset into the indices: at next = 6 the baked triangle is 2, and its mesh
      // number must equal the current one.
      if (next + 2 >= baked.indices.size() || baked.MeshTriangle(static_cast<int>(next / 3)) != meshTriangle)
        return false;
      for (int k = 0; k < 3; ++k)
        if (baked.indices[next + static_cast<size_t>(k)] !=
            static_cast<int>(tris[i + static_cast<size_t>(k)]))
          return false;
      next += 3;
    }
  }
  // Baked indices left over mean the bake has triangles that the mesh lacks.
  return next == baked.indices.size();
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
    // An incomplete triple at the end is skipped: 7 indices give two triangles, at i = 0 and i =
    // 3.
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
    // Needed only when the numbering shifted: if the middle one of three triangles is dropped, the
    // map is {0, 2} and baked triangle 1 reports 2.
    b->meshTriangle = std::move(map);
  }
  if (b->indices.empty()) return nullptr;
  // Bullet keeps raw pointers into both vectors here, so neither may be resized or replaced while
  // the bake lives. Strides are in bytes.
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
    // The corner limit ends the walk even if the edges never lead back to first.
    do {
      const btVector3& a = hull.vertices[e->getSourceVertex()];
      const btVector3& b = hull.vertices[e->getTargetVertex()];
      // An anticlockwise unit square in the xy plane sums to (0, 0, 2): along +z, with twice the
      // area as its length.
      n += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                     (a.x() - b.x()) * (a.y() + b.y()));
      centre += a;
      ++corners;
      e = e->getNextEdgeOfFace();
    } while (e != first && corners <= hull.vertices.size());
    // One unusable face discards all planes, since a partial set would describe a larger solid
    // than the hull. Ray casts then use Bullet's own test.
    if (corners < 3 || n.length2() <= 0) return {};
    n.normalize();
    centre /= static_cast<btScalar>(corners);
    // The offset makes n.p + w zero on the face: with normal +z and the face at z = 2, w is -2.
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
  // BakedFrom compares against this copy, as the hull's corners alone cannot show which vertices
  // they came from.
  b->source = v;
  std::vector<double> coords;
  coords.reserve(v.size() * 3);
  for (const Vector3& p : v) {
    coords.push_back(p.x);
    coords.push_back(p.y);
    coords.push_back(p.z);
  }
  btConvexHullComputer hull;
  // The two zeros turn shrinking off, so the corners stay on the true hull.
  hull.compute(coords.data(), 3 * static_cast<int>(sizeof(double)), static_cast<int>(v.size()), 0, 0);
  if (hull.vertices.size() > 0) {
    for (int i = 0; i < hull.vertices.size(); ++i) b->hull.push_back(hull.vertices[i]);
    b->planes = HullPlanes(hull);
  } else {
    // Degenerate input (a point or a line): collide with the points themselves.
    for (const Vector3& p : v) b->hull.emplace_back(p.x, p.y, p.z);
  }
  // hull holds at least one point here, which BuildShape relies on when it takes hull.front().
  return b;
}

}  // namespace gm
