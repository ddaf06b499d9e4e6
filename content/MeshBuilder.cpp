/*
 * Collects vertices and per-sub-mesh triangle lists for simple solids and panels, then hands them
 * to a Mesh. The closed shapes (superellipsoid, revolution, tube) append vertices with placeholder
 * normals, link them in one consistent winding, and end in FinishClosedPart, which turns the part
 * outwards if needed and computes smooth normals. Boxes and panels instead write their final
 * normals straight away. Each part owns a contiguous range of vertex indices, which lets the
 * finishing steps work on it without touching earlier parts.
 */
#include "content/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace gm::content {

namespace {
constexpr float kPi = 3.14159265358979f;

// Signed power: keeps the sign of v and raises its magnitude to e.
float SPow(float v, float e) {
  // The magnitude is raised separately because std::pow gives NaN for a negative base with a
  // fractional exponent. For example, -0.25 with e = 0.5 gives -0.5.
  float m = std::pow(std::fabs(v), e);
  return v < 0 ? -m : m;
}

bool InRange(uint32_t v, uint32_t first, uint32_t end) {
  return v >= first && v < end;
}
}  // namespace

// The three arrays grow in step, so one index addresses position, normal and colour alike.
uint32_t MeshBuilder::AddVertex(const Vector3& p, const Vector3& n, const Color& c) {
  positions_.push_back(p);
  normals_.push_back(n);
  colors_.push_back(c);
  return static_cast<uint32_t>(positions_.size() - 1);
}

// Triangles with a repeated index have no area and are dropped. The sub-mesh must already exist,
// as indexing does not create one.
void MeshBuilder::AddTriangle(int subMesh, uint32_t a, uint32_t b, uint32_t c) {
  if (a == b || b == c || a == c) return;
  auto& t = triangles_[subMesh];
  t.push_back(a);
  t.push_back(b);
  t.push_back(c);
}

// Corners go around the outline. The split follows the shorter diagonal, which avoids long slivers
// on bent quads, and both splits keep the same winding.
void MeshBuilder::AddQuad(int subMesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  float ac = glm::length(positions_[a] - positions_[c]);
  float bd = glm::length(positions_[b] - positions_[d]);
  if (ac <= bd) {
    AddTriangle(subMesh, a, b, c);
    AddTriangle(subMesh, a, c, d);
  } else {
    AddTriangle(subMesh, a, b, d);
    AddTriangle(subMesh, b, c, d);
  }
}

// The cross product's length is twice the triangle's area, so large faces weigh more in the
// average. A triangle counts if any corner is in range, but only corners in range are changed.
// Vertices without a usable sum get the up vector.
void MeshBuilder::ComputeNormals(uint32_t first, uint32_t end) {
  for (uint32_t i = first; i < end; ++i) normals_[i] = Vector3(0);
  for (const auto& tris : triangles_)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
      if (!InRange(a, first, end) && !InRange(b, first, end) && !InRange(c, first, end)) continue;
      Vector3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
      for (uint32_t v : {a, b, c})
        if (InRange(v, first, end)) normals_[v] += face;
    }
  for (uint32_t i = first; i < end; ++i) {
    float len = glm::length(normals_[i]);
    normals_[i] = len > 1e-12f ? normals_[i] / len : Vector3(0, 1, 0);
  }
}

// Sums six times the signed volume of the tetrahedra between the origin and each triangle. For a
// closed surface the sum does not depend on where the part lies, and it is positive when the
// triangles' cross products point outwards.
float MeshBuilder::SignedVolume6(uint32_t first, uint32_t end) const {
  double v = 0;
  for (const auto& tris : triangles_)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
      if (!InRange(a, first, end) || !InRange(b, first, end) || !InRange(c, first, end)) continue;
      v += glm::dot(positions_[a], glm::cross(positions_[b], positions_[c]));
    }
  return static_cast<float>(v);
}

void MeshBuilder::FlipTriangles(uint32_t first, uint32_t end) {
  for (auto& tris : triangles_)
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      if (InRange(tris[i], first, end) && InRange(tris[i + 1], first, end) &&
          InRange(tris[i + 2], first, end))
        std::swap(tris[i + 1], tris[i + 2]);
}

// Call this right after adding a closed part, since the range runs from first to the newest
// vertex. Flipping must come before the normals, which are derived from the winding.
void MeshBuilder::FinishClosedPart(uint32_t first) {
  uint32_t end = vertexCount();
  if (SignedVolume6(first, end) < 0) FlipTriangles(first, end);
  ComputeNormals(first, end);
}

// Exponents ns (pole to pole) and ew (around y) shape the solid: 1 and 1 give an ellipsoid, and
// values nearer 0 give a boxier form. There are rings - 1 vertex rings between two poles, so 2
// rings and 3 segments make 5 vertices and 6 triangles.
void MeshBuilder::AddSuperellipsoid(int subMesh, const Vector3& centre, const Vector3& half,
                                    const Quaternion& rotation, float ns, float ew, int rings, int segments,
                                    const Color& c) {
  if (rings < 2) rings = 2;
  if (segments < 3) segments = 3;
  uint32_t first = vertexCount();
  auto place = [&](const Vector3& local) { return centre + rotation * local; };
  uint32_t bottom = AddVertex(place(Vector3(0, -half.y, 0)), Vector3(0, -1, 0), c);
  for (int i = 1; i < rings; ++i) {
    float u = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
    float cu = SPow(std::cos(u), ns), su = SPow(std::sin(u), ns);
    for (int j = 0; j < segments; ++j) {
      float v = -kPi + 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      Vector3 p(half.x * cu * SPow(std::cos(v), ew), half.y * su, half.z * cu * SPow(std::sin(v), ew));
      AddVertex(place(p), Vector3(0, 1, 0), c);
    }
  }
  uint32_t top = AddVertex(place(Vector3(0, half.y, 0)), Vector3(0, 1, 0), c);
  // Rings count from 1 because the bottom pole sits at first; the modulo ties the last segment
  // back to the first.
  auto ring = [&](int i, int j) {
    return first + 1 + static_cast<uint32_t>((i - 1) * segments + (j % segments));
  };
  for (int j = 0; j < segments; ++j) {
    AddTriangle(subMesh, bottom, ring(1, j), ring(1, j + 1));
    AddTriangle(subMesh, top, ring(rings - 1, j + 1), ring(rings - 1, j));
  }
  for (int i = 1; i + 1 < rings; ++i)
    for (int j = 0; j < segments; ++j)
      AddQuad(subMesh, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j + 1));
  FinishClosedPart(first);
}

// Spins the profile about the local x axis, with a as the distance along it and r as the radius. A
// cylinder given as pole, crease, crease, pole yields six rows, since each crease is emitted
// twice; with 8 segments that is 2 + 4 * 8 = 34 vertices.
void MeshBuilder::AddRevolution(int subMesh, const std::vector<ProfilePoint>& profile, int segments,
                                const Vector3& origin, const Quaternion& rotation, const Color& c) {
  if (profile.size() < 2) return;
  if (segments < 3) segments = 3;
  uint32_t first = vertexCount();
  // Each profile point becomes a pole (one vertex) or a ring; crease points get a second ring.
  struct Row {
    uint32_t start;
    bool pole;
  };
  std::vector<Row> rows;
  auto emit = [&](const ProfilePoint& p) {
    Row row{vertexCount(), p.r <= 1e-6f};
    if (row.pole) {
      AddVertex(origin + rotation * Vector3(p.a, 0, 0), Vector3(1, 0, 0), c);
    } else {
      for (int j = 0; j < segments; ++j) {
        float t = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        AddVertex(origin + rotation * Vector3(p.a, p.r * std::cos(t), p.r * std::sin(t)), Vector3(0, 1, 0),
                  c);
      }
    }
    rows.push_back(row);
  };
  for (const ProfilePoint& p : profile) {
    emit(p);
    // The second ring gives each side of the edge its own vertices, so ComputeNormals does not
    // average across it and the edge stays sharp.
    if (p.crease && p.r > 1e-6f) emit(p);
  }
  bool closedLoop = !rows.front().pole || !rows.back().pole;
  auto at = [&](const Row& r, int j) {
    return r.pole ? r.start : r.start + static_cast<uint32_t>(j % segments);
  };
  auto join = [&](const Row& a, const Row& b) {
    if (a.pole && b.pole) return;
    for (int j = 0; j < segments; ++j) {
      if (a.pole)
        AddTriangle(subMesh, a.start, at(b, j), at(b, j + 1));
      else if (b.pole)
        AddTriangle(subMesh, at(a, j), b.start, at(a, j + 1));
      else
        AddQuad(subMesh, at(a, j), at(b, j), at(b, j + 1), at(a, j + 1));
    }
  };
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    // The two copies of a crease ring stay apart: nothing joins them.
    bool creasePair = rows[i].start != rows[i + 1].start && !rows[i].pole && !rows[i + 1].pole &&
                      positions_[rows[i].start] == positions_[rows[i + 1].start];
    if (!creasePair) join(rows[i], rows[i + 1]);
  }
  // A profile that does not start and end on the axis is closed by joining its last row to its
  // first. If it already repeats its first point at the end, the join would only add faces without
  // area, so it is skipped.
  if (closedLoop) {
    bool sameRing = !rows.back().pole && !rows.front().pole &&
                    positions_[rows.back().start] == positions_[rows.front().start];
    if (!sameRing) join(rows.back(), rows.front());
  }
  FinishClosedPart(first);
}

// Sweeps an elliptical section along the path and closes each end with a fan to a tip, pushed out
// by half of halfAcross. The first two and last two points must differ, as must the neighbours on
// either side of an inner point, because their differences are normalized.
void MeshBuilder::AddTube(int subMesh, const std::vector<Vector3>& path, const Vector3& side, float halfSide,
                          float halfAcross, int segments, const Color& c) {
  if (path.size() < 2) return;
  if (segments < 3) segments = 3;
  uint32_t first = vertexCount();
  const int n = static_cast<int>(path.size());
  uint32_t startCap =
      AddVertex(path.front() - glm::normalize(path[1] - path[0]) * (halfAcross * 0.5f), side, c);
  for (int i = 0; i < n; ++i) {
    Vector3 tangent =
        path[static_cast<size_t>(std::min(i + 1, n - 1))] - path[static_cast<size_t>(std::max(i - 1, 0))];
    tangent = glm::normalize(tangent);
    Vector3 across = glm::cross(tangent, side);
    float len = glm::length(across);
    across = len > 1e-6f ? across / len : Vector3(0, 1, 0);
    // This is the part of side perpendicular to the tangent, so the section stays square to the
    // path even when side is slanted against it.
    Vector3 lateral = glm::normalize(glm::cross(across, tangent));
    for (int j = 0; j < segments; ++j) {
      float t = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      AddVertex(path[static_cast<size_t>(i)] + lateral * (halfSide * std::cos(t)) +
                    across * (halfAcross * std::sin(t)),
                side, c);
    }
  }
  uint32_t endCap = AddVertex(
      path.back() + glm::normalize(path[static_cast<size_t>(n - 1)] - path[static_cast<size_t>(n - 2)]) *
                        (halfAcross * 0.5f),
      side, c);
  auto ring = [&](int i, int j) { return first + 1 + static_cast<uint32_t>(i * segments + (j % segments)); };
  for (int j = 0; j < segments; ++j) {
    AddTriangle(subMesh, startCap, ring(0, j), ring(0, j + 1));
    AddTriangle(subMesh, endCap, ring(n - 1, j + 1), ring(n - 1, j));
  }
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j < segments; ++j)
      AddQuad(subMesh, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j + 1));
  FinishClosedPart(first);
}

// Each face gets its own four vertices, 24 in all, which keeps the edges hard. The axes are taken
// cyclically so that u x v points along the positive axis (y x z = x); swapping u and v turns it
// round for the negative side.
void MeshBuilder::AddBox(int subMesh, const Vector3& centre, const Vector3& half, const Quaternion& rotation,
                         const Color& c) {
  const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      Vector3 n = axes[axis] * static_cast<float>(side);
      Vector3 u = axes[(axis + 1) % 3] * half[(axis + 1) % 3];
      Vector3 v = axes[(axis + 2) % 3] * half[(axis + 2) % 3];
      if (side < 0) std::swap(u, v);
      Vector3 faceCentre = n * half[axis];
      AddPanel(subMesh, centre + rotation * faceCentre, rotation * u, rotation * v, c);
    }
}

// u and v are half edges, so the panel measures twice their lengths, and their order decides which
// way it faces.
void MeshBuilder::AddPanel(int subMesh, const Vector3& centre, const Vector3& u, const Vector3& v,
                           const Color& c) {
  Vector3 n = glm::cross(u, v);
  float len = glm::length(n);
  n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  // Seen from the side n points to, a -> b -> c -> d runs clockwise.
  uint32_t a = AddVertex(centre - u - v, n, c);
  uint32_t b = AddVertex(centre + u - v, n, c);
  uint32_t d = AddVertex(centre + u + v, n, c);
  uint32_t e = AddVertex(centre - u + v, n, c);
  // (b - a) x (d - a) = 2u x (2u + 2v) = 4 u x v: along n.
  AddTriangle(subMesh, a, b, d);
  AddTriangle(subMesh, a, d, e);
}

// Leaves the builder unchanged, so a later call makes a separate mesh from everything added by
// then.
std::shared_ptr<Mesh> MeshBuilder::Build() const {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices(positions_);
  mesh->SetNormals(normals_);
  mesh->SetColors(colors_);
  mesh->SetSubMeshCount(subMeshCount());
  for (int s = 0; s < subMeshCount(); ++s) mesh->SetTriangles(triangles_[s], s);
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace gm::content
