#pragma once
// Internal to the physics world: includes Bullet, so only sources of this module include it.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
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
  // Convex: the mesh's vertices it was taken from, the hull's corners in mesh space, and its faces as planes
  // (outward unit normal, w: offset, so that n.p + w <= 0 inside); no planes when the hull is degenerate.
  std::vector<Vector3> source;
  std::vector<btVector3> hull;
  std::vector<btVector4> planes;

  int MeshTriangle(int baked) const {
    if (meshTriangle.empty()) return baked;
    return baked >= 0 && baked < static_cast<int>(meshTriangle.size()) ? meshTriangle[baked] : -1;
  }
};

// Bakes meshes on demand and hands out shared results while some collider still holds them. A bake is
// found again by the mesh's content (its vertices and triangles), so every instance of one model (each
// wheel of each car) shares one bake, whichever Mesh object carries it.
class MeshShapeCache {
 public:
  // Null when the mesh has nothing to collide with (no triangles, or no vertices for a hull).
  std::shared_ptr<BakedMesh> Get(const std::shared_ptr<Mesh>& mesh, bool convex);
  int liveCount() const;
  int64_t bakes() const { return bakes_; }  // bakes made so far

 private:
  // Results of bakes still in use, by a hash of what they were baked from.
  struct Entry {
    uint64_t hash = 0;
    bool convex = false;
    std::weak_ptr<BakedMesh> baked;
  };
  static uint64_t Hash(const Mesh& mesh);
  static bool BakedFrom(const BakedMesh& baked, const Mesh& mesh);
  static std::shared_ptr<BakedMesh> BakeExact(const Mesh& mesh);
  static std::shared_ptr<BakedMesh> BakeConvex(const Mesh& mesh);
  void Prune();

  std::vector<Entry> entries_;
  int64_t bakes_ = 0;
};

}  // namespace gm
