#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Bounds.h"
#include "platform/math/MathTypes.h"

namespace gm {

// Per-vertex positions, normals, colours and texture coordinates with several sub-meshes of triangles.
// Every change bumps version(), so the renderer re-uploads only meshes that changed.
class Mesh : public Asset {
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetColors(std::vector<Color> c);
  void SetUV(std::vector<Vector2> uv);
  // In-place edits for per-vertex work; each call counts as a change.
  std::vector<Vector3>& EditVertices();
  std::vector<Vector3>& EditNormals();
  std::vector<Color>& EditColors();

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  void SetTriangles(std::vector<uint32_t> indices, int subMesh);
  const std::vector<uint32_t>& GetTriangles(int subMesh) const;

  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  void RecalculateNormals();
  void Clear();

  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  std::vector<Vector3> vertices_, normals_;
  std::vector<Color> colors_;
  std::vector<Vector2> uv_;
  std::vector<std::vector<uint32_t>> subMeshes_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace gm
