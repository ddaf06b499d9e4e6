#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/MathTypes.h"
#include "platform/render/Mesh.h"

namespace gm::content {

// Collects vertices and triangles for several sub-meshes and turns them into a Mesh. Triangles are clockwise
// seen from outside (the engine's front face): (b - a) x (c - a) points out of the surface. The shape helpers
// make closed parts and orient them by their signed volume, so callers need not track winding.
class MeshBuilder {
 public:
  // One point of a profile turned about the x axis: axial position a, radius r. A crease point is doubled so
  // that the surface folds there instead of being smoothed over.
  struct ProfilePoint {
    float a, r;
    bool crease = false;
  };

  explicit MeshBuilder(int subMeshCount) : triangles_(subMeshCount > 0 ? subMeshCount : 1) {}

  int subMeshCount() const { return static_cast<int>(triangles_.size()); }
  uint32_t vertexCount() const { return static_cast<uint32_t>(positions_.size()); }

  uint32_t AddVertex(const Vector3& p, const Vector3& n = Vector3(0, 1, 0), const Color& c = Color::White());
  void AddTriangle(int subMesh, uint32_t a, uint32_t b, uint32_t c);
  // Quad a-b-c-d in order around its edge; split along the shorter diagonal.
  void AddQuad(int subMesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // Area-weighted normals for the vertices in [first, end) from every triangle that uses them.
  void ComputeNormals(uint32_t first, uint32_t end);
  // Six times the signed volume enclosed by the triangles whose vertices lie in [first, end) (positive when
  // they face outwards).
  float SignedVolume6(uint32_t first, uint32_t end) const;
  // Reverses every triangle whose vertices lie in [first, end).
  void FlipTriangles(uint32_t first, uint32_t end);

  // Closed shapes, placed by a rotation then a translation; each gets smooth normals of its own.
  // Superellipsoid with half extents `half`; exponent ns shapes the vertical profile, ew the horizontal one
  // (1 = round, towards 0 = boxy).
  void AddSuperellipsoid(int subMesh, const Vector3& centre, const Vector3& half, const Quaternion& rotation,
                         float ns, float ew, int rings, int segments, const Color& c = Color::White());
  // A profile turned about the local x axis. Points with r = 0 become poles; a profile that does not end on
  // the axis at both ends is closed into a loop.
  void AddRevolution(int subMesh, const std::vector<ProfilePoint>& profile, int segments,
                     const Vector3& origin, const Quaternion& rotation, const Color& c = Color::White());
  // A tube along a path with an elliptical cross-section (half sizes along `side` and across it), closed at
  // both ends.
  void AddTube(int subMesh, const std::vector<Vector3>& path, const Vector3& side, float halfSide,
               float halfAcross, int segments, const Color& c = Color::White());
  // A flat-shaded box.
  void AddBox(int subMesh, const Vector3& centre, const Vector3& half, const Quaternion& rotation,
              const Color& c = Color::White());
  // A one-sided rectangle centre +- u +- v, facing along u x v.
  void AddPanel(int subMesh, const Vector3& centre, const Vector3& u, const Vector3& v,
                const Color& c = Color::White());

  const std::vector<Vector3>& positions() const { return positions_; }
  std::vector<Vector3>& positions() { return positions_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<uint32_t>& triangles(int subMesh) const { return triangles_[subMesh]; }

  std::shared_ptr<Mesh> Build() const;

 private:
  // Orients the closed part made of vertices [first, end) outwards and gives it normals.
  void FinishClosedPart(uint32_t first);

  std::vector<Vector3> positions_, normals_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> triangles_;
};

}  // namespace gm::content
