/*
 * Copies stored car geometry into new meshes, counts the vertices a sub-mesh uses and digests the
 * data for comparison. The methods only read the struct, so many cars can share one.
 */
#include "content/CarGeometry.h"

#include <cstring>

namespace gm::content {

namespace {
void Feed(uint64_t& h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}
}  // namespace

std::shared_ptr<Mesh> CarGeometry::MakeMesh() const {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetColors(colors);
  mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
  for (size_t s = 0; s < subMeshes.size(); ++s) mesh->SetTriangles(subMeshes[s], static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

// Marks each vertex on first sight, so the triangles 0 1 2 and 0 2 3 count four. An index out of
// range, for sub-mesh or vertex, adds nothing.
int CarGeometry::SubMeshVertexCount(int subMesh) const {
  if (subMesh < 0 || subMesh >= static_cast<int>(subMeshes.size())) return 0;
  std::vector<char> seen(vertices.size(), 0);
  int n = 0;
  for (uint32_t v : subMeshes[static_cast<size_t>(subMesh)])
    if (v < seen.size() && !seen[v]) {
      seen[v] = 1;
      ++n;
    }
  return n;
}

uint64_t CarGeometry::Hash() const {
  uint64_t h = 1469598103934665603ull;
  Feed(h, vertices.data(), vertices.size() * sizeof(Vector3));
  Feed(h, normals.data(), normals.size() * sizeof(Vector3));
  Feed(h, colors.data(), colors.size() * sizeof(Color));
  for (const auto& s : subMeshes) {
    // The length goes in first, so that moving triangles from one sub-mesh to the next changes the
    // digest even though the joined indices stay the same.
    uint64_t n = s.size();
    Feed(h, &n, sizeof n);
    Feed(h, s.data(), s.size() * sizeof(uint32_t));
  }
  Feed(h, wheels.data(), sizeof(wheels));
  for (const Pose& p : views) {
    Feed(h, &p.position, sizeof p.position);
    Feed(h, &p.rotation, sizeof p.rotation);
  }
  return h;
}

}  // namespace gm::content
