/*
 * Sorts a mesh's vertices into stage lists, finds those near a point through a grid, and counts
 * how many meet the polishing and painting thresholds. World positions, list membership and the
 * grid are fixed once in the constructor, and the later methods rely on them without rebuilding
 * them. Recount has to run before the counts mean anything, because it stores the limit and the
 * per-vertex measures from which Apply works out differences. After that an edit goes: Select,
 * change the shared arrays, Refresh each changed vertex, then MeshChanged.
 */
#include "game/core/MeshContainer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"

namespace Gearmend {

namespace {

// A NaN or infinite coordinate has no valid cell index, so such positions are screened out before
// any grid arithmetic.
bool Finite(const gm::Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Caps the grid at 4,194,304 cells, which keeps its table of four-byte start offsets near 16 MiB.
constexpr size_t kMaxCells = size_t(1) << 22;

}  // namespace

namespace {
// The mesh a container works on: the filter's, or an empty one of its own when the filter has none.
std::shared_ptr<gm::Mesh> MeshOf(const gm::MeshFilter& filter) {
  return filter.mesh() ? filter.mesh() : std::make_shared<gm::Mesh>();
}
}  // namespace

MeshContainer::MeshContainer(const gm::MeshFilter& filter, int subMesh, float roofY, bool useSubMesh)
    : mesh(MeshOf(filter)),
      vertices(mesh->EditVertices()),
      normals(mesh->EditNormals()),
      colors(mesh->EditColors()) {
  // A sub-mesh index out of range leaves the triangle list empty, and with it the painting lists;
  // the polishing lists are then empty too if useSubMesh is set.
  if (subMesh >= 0 && subMesh < mesh->subMeshCount()) triangles = mesh->GetTriangles(subMesh);
  // A mesh without normals gets zero ones, so every per-vertex array has one entry per vertex.
  normals.resize(vertices.size(), gm::Vector3(0, 0, 0));
  // Copied before any tool moves a vertex: Offset measures against these positions, so they must
  // stay unchanged.
  defaultVertices = vertices;
  defaultNormals = normals;
  // Replaces whatever colours the mesh came with, so every vertex starts with alpha 0, below both
  // colour thresholds.
  colors.assign(vertices.size(), gm::Color(0, 0, 0, 0));
  gm::Matrix4 toWorld = filter.transform().localToWorldMatrix();
  worldVertices.resize(vertices.size());
  // Computed once from the authored positions, so a dent or a later move of the object does not
  // change which vertices a point selects.
  for (size_t i = 0; i < vertices.size(); ++i)
    worldVertices[i] = gm::Vector3(toWorld * gm::Vector4(vertices[i], 1.0f));

  const size_t n = vertices.size();
  _info.assign(n, VertexInfo{});
  for (size_t i = 0; i < n; ++i) {
    _info[i].corner = static_cast<uint8_t>(CornerStage(worldVertices[i]));
    if (worldVertices[i].y > roofY) _info[i].membership |= kRoof;
  }
  // Triangles share vertices, so only the first use is kept: 0 1 2, 2 1 3 gives the list 0, 1, 2,
  // 3.
  std::vector<uint8_t> seen(n, 0);
  for (uint32_t t : triangles) {
    // Indices past the vertex list would address nothing; the mesh itself would refuse to draw them.
    if (t >= n || seen[t]) continue;
    seen[t] = 1;
    _subMeshVertices.push_back(static_cast<int>(t));
  }
  std::vector<uint8_t> listed(n, 0);
  if (useSubMesh) {
    for (int v : _subMeshVertices) AddToState(0, v, listed, roofY);
  } else {
    for (size_t v = 0; v < n; ++v) AddToState(0, static_cast<int>(v), listed, roofY);
  }
  // AddToState skips flagged vertices, so without this reset the painting lists would miss every
  // vertex already listed for polishing.
  std::fill(listed.begin(), listed.end(), 0);
  for (int v : _subMeshVertices) AddToState(1, v, listed, roofY);
  BuildGrid();
}

// Points on the x = 0 plane go to the left side and points at z = 0 to the front, so (0, 0, 0) is
// stage 0 and (1, 0, 0) is stage 4. Stage 2 is never returned.
int MeshContainer::CornerStage(const gm::Vector3& w) {
  if (w.x <= 0) return w.z >= 0 ? 0 : 1;
  return w.z < 0 ? 3 : 4;
}

void MeshContainer::AddToState(int state, int v, std::vector<uint8_t>& listed, float roofY) {
  size_t i = static_cast<size_t>(v);
  if (listed[i]) return;
  listed[i] = 1;
  auto& lists = states[static_cast<size_t>(state)].indexes;
  lists[_info[i].corner].push_back(v);
  if (worldVertices[i].y > roofY) lists[2].push_back(v);
  _info[i].membership |= state == 0 ? kInPolishing : kInPainting;
  // Counts a vertex once even when it is in both a corner list and the roof list.
  ++_phaseEntries[static_cast<size_t>(state)];
}

// ---- selection ----

void MeshContainer::BuildGrid() {
  Grid& g = _grid;
  gm::Vector3 lo(0), hi(0);
  bool any = false;
  for (const gm::Vector3& p : worldVertices) {
    if (!Finite(p)) continue;
    if (!any) {
      lo = hi = p;
      any = true;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Leaves the item list empty, which Select takes as nothing to find.
  if (!any) return;
  gm::Vector3 extent = hi - lo;
  // Starts with at most about 512 cells along the longest side, then doubles the cell size until
  // the total fits the cap. A cube 102.4 wide starts at 0.2 with 513 cells a side and ends at 0.8
  // with 129 a side, about 2.1 million.
  float cell = std::max(0.05f, std::max({extent.x, extent.y, extent.z}) / 512.0f);
  auto dims = [&](float c) {
    g.nx = static_cast<int>(extent.x / c) + 1;
    g.ny = static_cast<int>(extent.y / c) + 1;
    g.nz = static_cast<int>(extent.z / c) + 1;
    return size_t(g.nx) * size_t(g.ny) * size_t(g.nz);
  };
  while (dims(cell) > kMaxCells) cell *= 2;
  g.origin = lo;
  g.cell = cell;

  // x runs fastest, which makes a row's cells adjacent as Select needs; the clamp keeps rounding
  // at the far border inside the grid.
  auto cellOf = [&](const gm::Vector3& p) {
    gm::Vector3 q = (p - g.origin) / g.cell;
    int x = std::clamp(static_cast<int>(q.x), 0, g.nx - 1);
    int y = std::clamp(static_cast<int>(q.y), 0, g.ny - 1);
    int z = std::clamp(static_cast<int>(q.z), 0, g.nz - 1);
    return (size_t(z) * size_t(g.ny) + size_t(y)) * size_t(g.nx) + size_t(x);
  };
  const size_t cells = size_t(g.nx) * size_t(g.ny) * size_t(g.nz);
  // Counts go one place up so that the running sum below turns them into start offsets: cells
  // holding 2, 0 and 3 vertices give 0, 2, 2, 5.
  g.start.assign(cells + 1, 0);
  std::vector<uint32_t> cellOfVertex(worldVertices.size(), UINT32_MAX);
  for (size_t i = 0; i < worldVertices.size(); ++i) {
    // A vertex without a finite position is never within any radius, so it has no cell.
    if (!Finite(worldVertices[i])) continue;
    cellOfVertex[i] = static_cast<uint32_t>(cellOf(worldVertices[i]));
    ++g.start[cellOfVertex[i] + 1];
  }
  for (size_t c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
  // A separate write cursor per cell, since advancing start itself would destroy the offsets
  // Select reads.
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  g.items.resize(g.start[cells]);
  g.points.resize(g.start[cells]);
  for (size_t i = 0; i < worldVertices.size(); ++i) {
    if (cellOfVertex[i] == UINT32_MAX) continue;
    uint32_t slot = fill[cellOfVertex[i]]++;
    g.items[slot] = static_cast<int>(i);
    g.points[slot] = worldVertices[i];
  }
}

// Appends without clearing out, in cell order rather than index order. A negative radius acts as
// its magnitude, matching the squared test in Within.
void MeshContainer::Select(const gm::Vector3& center, float radius, std::vector<int>& out) const {
  const Grid& g = _grid;
  if (g.items.empty() || !Finite(center) || !std::isfinite(radius)) return;
  // The cell range is widened a little so that rounding at a cell border never drops a vertex; the exact
  // test below decides.
  float r = std::fabs(radius);
  float margin = 1e-3f + 1e-5f * (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + r);
  gm::Vector3 lo = (center - gm::Vector3(r + margin) - g.origin) / g.cell;
  gm::Vector3 hi = (center + gm::Vector3(r + margin) - g.origin) / g.cell;
  if (hi.x < 0 || hi.y < 0 || hi.z < 0 || lo.x >= g.nx || lo.y >= g.ny || lo.z >= g.nz) return;
  // Clamps while still a float, because converting a float beyond the int range is undefined.
  auto cellIndex = [](float v, int n) {
    return static_cast<int>(std::clamp(std::floor(v), 0.0f, static_cast<float>(n - 1)));
  };
  int y0 = cellIndex(lo.y, g.ny), y1 = cellIndex(hi.y, g.ny);
  int z0 = cellIndex(lo.z, g.nz), z1 = cellIndex(hi.z, g.nz);
  // Only the cells the sphere reaches: rows whose slab it misses are skipped, and each row is cut to the
  // sphere's width at that slab.
  const float reach = r + margin, reach2 = reach * reach;
  // Distance along one axis from the centre to slab i, zero when the centre lies inside it.
  auto gap = [&](float c, float o, int i) {
    float low = o + static_cast<float>(i) * g.cell, high = low + g.cell;
    return c < low ? low - c : (c > high ? c - high : 0.0f);
  };
  for (int z = z0; z <= z1; ++z) {
    const float dz = gap(center.z, g.origin.z, z);
    for (int y = y0; y <= y1; ++y) {
      const float dy = gap(center.y, g.origin.y, y);
      // Pythagoras gives the half width left for the row: reach 5 with dy 3 and dz 0 leaves 16, so
      // half is 4.
      const float rest = reach2 - dy * dy - dz * dz;
      if (rest < 0) continue;
      const float half = std::sqrt(rest);
      int x0 = cellIndex((center.x - half - g.origin.x) / g.cell, g.nx);
      int x1 = cellIndex((center.x + half - g.origin.x) / g.cell, g.nx);
      size_t row = (size_t(z) * size_t(g.ny) + size_t(y)) * size_t(g.nx);
      // Cells of one row are contiguous in the item list.
      uint32_t begin = g.start[row + size_t(x0)], end = g.start[row + size_t(x1) + 1];
      for (uint32_t k = begin; k < end; ++k)
        if (Within(g.points[k], center, radius)) out.push_back(g.items[k]);
    }
  }
}

// Yields index order, so sort both results before comparing them with Select's.
void MeshContainer::SelectByScan(const gm::Vector3& center, float radius, std::vector<int>& out) const {
  for (size_t i = 0; i < worldVertices.size(); ++i)
    if (Within(worldVertices[i], center, radius)) out.push_back(static_cast<int>(i));
}

// ---- measures ----

void MeshContainer::Recount(float polishLimit) {
  // Kept because Refresh judges single vertices by the same limit until the next Recount.
  _polishLimit = polishLimit;
  const size_t n = vertices.size();
  _polished = 0;
  _phaseGood = {};
  _stageGood = {};
  for (size_t i = 0; i < n; ++i) {
    uint8_t m = Measures(colors[i].a, Offset(static_cast<int>(i)) < _polishLimit);
    _info[i].measures = m;
    uint8_t in = _info[i].membership;
    int corner = _info[i].corner;
    bool roof = (in & kRoof) != 0;
    // Covers the whole mesh, while the phase count below takes only vertices in the polishing
    // lists.
    if (m & kPolishedOffset) ++_polished;
    if (in & kInPolishing) {
      if (m & kPolishedOffset) ++_phaseGood[0];
      // The polishing stage goes by alpha and the phase by offset, so an undented vertex with
      // alpha 0.3 counts for the phase but not for its stage.
      if (m & kPolishedColor) {
        ++_stageGood[0][static_cast<size_t>(corner)];
        if (roof) ++_stageGood[0][2];
      }
    }
    if ((in & kInPainting) && (m & kPaintedColor)) {
      ++_phaseGood[1];
      ++_stageGood[1][static_cast<size_t>(corner)];
      if (roof) ++_stageGood[1][2];
    }
  }
}

// Moves the counts by the difference between old and new measures, and must follow the same
// membership rules as Recount or the totals drift. A roof vertex of corner 3 in both states whose
// alpha goes from 0.4 to 0.95 adds one to stages 3 and 2 of each state, and one to the painting
// phase.
void MeshContainer::Apply(size_t i, uint8_t m) {
  uint8_t old = _info[i].measures;
  _info[i].measures = m;
  uint8_t in = _info[i].membership;
  size_t corner = _info[i].corner;
  bool roof = (in & kRoof) != 0;
  auto delta = [&](uint8_t bit) { return ((m & bit) ? 1 : 0) - ((old & bit) ? 1 : 0); };
  if (int d = delta(kPolishedOffset)) {
    _polished += d;
    if (in & kInPolishing) _phaseGood[0] += d;
  }
  if (int d = delta(kPolishedColor); d && (in & kInPolishing)) {
    _stageGood[0][corner] += d;
    if (roof) _stageGood[0][2] += d;
  }
  if (int d = delta(kPaintedColor); d && (in & kInPainting)) {
    _phaseGood[1] += d;
    _stageGood[1][corner] += d;
    if (roof) _stageGood[1][2] += d;
  }
}

// Roof vertices are also in a corner list, so the five stage sizes can add up to more than
// PhaseEntries.
int MeshContainer::StageEntries(int state, int stage) const {
  return static_cast<int>(states[static_cast<size_t>(state)].indexes[static_cast<size_t>(stage)].size());
}

int MeshContainer::StageGood(int state, int stage) const {
  return _stageGood[static_cast<size_t>(state)][static_cast<size_t>(stage)];
}

// ---- drawing ----

void MeshContainer::MeshChanged() {
  mesh->MarkChanged();
}

}  // namespace Gearmend
