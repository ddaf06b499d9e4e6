#include "platform/render/Mesh.h"

#include <glm/geometric.hpp>

namespace gm {

namespace {
const std::vector<uint32_t> kNoTriangles;
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  RecalculateBounds();
  MarkChanged();
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  MarkChanged();
}
void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  MarkChanged();
}
void Mesh::SetUV(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  MarkChanged();
}
std::vector<Vector3>& Mesh::EditVertices() {
  MarkChanged();
  return vertices_;
}
std::vector<Vector3>& Mesh::EditNormals() {
  MarkChanged();
  return normals_;
}
std::vector<Color>& Mesh::EditColors() {
  MarkChanged();
  return colors_;
}

void Mesh::SetSubMeshCount(int count) {
  subMeshes_.resize(count < 0 ? 0 : count);
  MarkChanged();
}

void Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0) return;
  if (subMesh >= subMeshCount()) subMeshes_.resize(subMesh + 1);
  subMeshes_[subMesh] = std::move(indices);
  MarkChanged();
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
  return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh] : kNoTriangles;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0));
  for (const auto& tris : subMeshes_)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
      if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
      // Clockwise front faces in the left-handed world: the normal is (b - a) x (c - a).
      Vector3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      n[a] += face;
      n[b] += face;
      n[c] += face;
    }
  for (auto& v : n) {
    float len = glm::length(v);
    v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
  }
  normals_ = std::move(n);
  MarkChanged();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  colors_.clear();
  uv_.clear();
  subMeshes_.clear();
  bounds_ = Bounds();
  MarkChanged();
}

}  // namespace gm
