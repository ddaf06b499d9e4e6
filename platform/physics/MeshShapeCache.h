#pragma once
// Internal to the physics world: includes Bullet, so only sources of this module include it.
#include <btBulletCollisionCommon.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/render/Mesh.h"

namespace gm {

// Bullet data taken from one version of a mesh: either its triangles with a bounding volume tree (exact)
// or the corners of its convex hull. Shared by every collider that uses that mesh version, at any scale.
struct BakedMesh {
  bool convex = false;
  // Exact: all sub-meshes' triangles in order, so a triangle index matches the mesh's own numbering.
  std::vector<btScalar> positions;
  std::vector<int> indices;
  std::vector<int>
      meshTriangle;  // baked triangle -> mesh triangle, filled only when bad triangles were dropped
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
  // Convex: the hull's corners in mesh space, and its faces as planes (outward unit normal, w: offset, so
  // that n.p + w <= 0 inside); no planes when the hull is degenerate.
  std::vector<btVector3> hull;
  std::vector<btVector4> planes;

  int MeshTriangle(int baked) const {
    if (meshTriangle.empty()) return baked;
    return baked >= 0 && baked < static_cast<int>(meshTriangle.size()) ? meshTriangle[baked] : -1;
  }
};

// Bakes meshes on demand and hands out shared results while some collider still holds them.
class MeshShapeCache {
 public:
  // Null when the mesh has nothing to collide with (no triangles, or no vertices for a hull).
  std::shared_ptr<BakedMesh> Get(const std::shared_ptr<Mesh>& mesh, bool convex);
  int liveCount() const;

 private:
  struct Entry {
    std::weak_ptr<const Mesh> source;  // guards against a new mesh reusing a freed address
    std::weak_ptr<BakedMesh> baked;
  };
  using Key = std::tuple<const Mesh*, uint64_t, bool>;
  static std::shared_ptr<BakedMesh> BakeExact(const Mesh& mesh);
  static std::shared_ptr<BakedMesh> BakeConvex(const Mesh& mesh);
  void Prune();

  std::map<Key, Entry> entries_;
};

}  // namespace gm
