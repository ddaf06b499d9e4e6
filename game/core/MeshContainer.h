#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/MathTypes.h"
#include "platform/render/Mesh.h"

namespace gm {
class MeshFilter;
}  // namespace gm

namespace Gearmend {

// One paintable mesh of a car with its own copies of positions, normals and colours, so the tools change
// them without reading the mesh back. It sorts the vertices into the five stages, finds the vertices near
// a point through a grid over their authored world positions, and keeps the coverage counts of its stage
// lists up to date as single vertices change.
class MeshContainer {
 public:
  // Vertex indices by stage (0 front left, 1 rear left, 2 roof, 3 rear right, 4 front right). An index
  // occurs at most once in a list; a vertex above the roof height is in its corner's list and the roof's.
  struct State {
    std::array<std::vector<int>, 5> indexes;
  };

  // The colour alpha above which a vertex counts as painted, and as polished for the stage measure.
  static constexpr float PaintedAlpha = 0.9f;
  static constexpr float PolishedAlpha = 0.45f;

  // The mesh instance being changed. The current positions, normals and colours below are its own arrays,
  // worked in place: nothing is read back, and a change reaches the drawing when MeshChanged is called.
  std::shared_ptr<gm::Mesh> mesh;
  // Index 0 polishing, 1 painting.
  std::array<State, 2> states;
  std::vector<gm::Vector3>& vertices;
  std::vector<gm::Vector3> defaultVertices;
  std::vector<gm::Vector3> worldVertices;
  std::vector<gm::Vector3>& normals;
  std::vector<gm::Vector3> defaultNormals;
  // Alpha measures the tools' progress on a vertex.
  std::vector<gm::Color>& colors;
  // The sub-mesh's triangle list (three vertex indices per triangle, with repeats).
  std::vector<uint32_t> triangles;

  // With useSubMesh the polishing lists hold only the sub-mesh's vertices, otherwise every vertex.
  MeshContainer(const gm::MeshFilter& filter, int subMesh, float roofY, bool useSubMesh);

  // The corner stage of a world position (the roof is decided by height on top of it).
  static int CornerStage(const gm::Vector3& world);
  // The distinct vertices of the sub-mesh, in the order the triangles first use them.
  const std::vector<int>& SubMeshVertices() const { return _subMeshVertices; }
  int VertexCount() const { return static_cast<int>(vertices.size()); }
  bool IsRoof(int v) const { return (_info[static_cast<size_t>(v)].membership & kRoof) != 0; }

  // The selection test: the authored world position lies within radius of center.
  static bool Within(const gm::Vector3& world, const gm::Vector3& center, float radius) {
    gm::Vector3 d = world - center;
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
  }
  // Appends the vertices within radius of center, found through the grid.
  void Select(const gm::Vector3& center, float radius, std::vector<int>& out) const;
  // The same vertices, by testing every vertex (the plain form kept to compare against).
  void SelectByScan(const gm::Vector3& center, float radius, std::vector<int>& out) const;

  // A vertex's distance from its authored position.
  float Offset(int v) const {
    const gm::Vector3 d = defaultVertices[static_cast<size_t>(v)] - vertices[static_cast<size_t>(v)];
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }

  // Recomputes every vertex's measures and the counts; polishLimit is the largest offset of a polished
  // vertex. Call after changing many vertices at once.
  void Recount(float polishLimit);
  // Updates the counts after vertex v's position or colour changed.
  void Refresh(int v) { Refresh(v, Offset(v)); }
  // The same with the vertex's offset already known.
  void Refresh(int v, float offset) {
    const size_t i = static_cast<size_t>(v);
    const uint8_t m = Measures(colors[i].a, offset < _polishLimit);
    if (m != _info[i].measures) Apply(i, m);
  }
  // The same after only its colour changed.
  void RefreshColor(int v) {
    const size_t i = static_cast<size_t>(v);
    const uint8_t m = Measures(colors[i].a, (_info[i].measures & kPolishedOffset) != 0);
    if (m != _info[i].measures) Apply(i, m);
  }
  // Where vertex v's bookkeeping lies, for fetching it ahead of use.
  const void* InfoOf(int v) const { return &_info[static_cast<size_t>(v)]; }
  float PolishLimit() const { return _polishLimit; }

  // Vertices (of the whole mesh) whose offset is below the limit.
  int PolishedCount() const { return _polished; }
  // Entries of the corner lists of a state, and those meeting the phase measure (polished position in
  // state 0, painted colour in state 1).
  int PhaseEntries(int state) const { return _phaseEntries[static_cast<size_t>(state)]; }
  int PhaseGood(int state) const { return _phaseGood[static_cast<size_t>(state)]; }
  // Entries of one stage list and those meeting the stage measure (alpha above PolishedAlpha in state 0,
  // above PaintedAlpha in state 1).
  int StageEntries(int state, int stage) const;
  int StageGood(int state, int stage) const;

  // The mesh draws its changed arrays from the next frame on.
  void MeshChanged();

 private:
  static constexpr uint8_t kInPolishing = 1, kInPainting = 2, kRoof = 4;
  static constexpr uint8_t kPolishedOffset = 1, kPaintedColor = 2, kPolishedColor = 4;

  static uint8_t Measures(float alpha, bool polishedOffset) {
    return static_cast<uint8_t>((polishedOffset ? kPolishedOffset : 0) |
                                (alpha > PaintedAlpha ? kPaintedColor : 0) |
                                (alpha > PolishedAlpha ? kPolishedColor : 0));
  }
  void Apply(size_t i, uint8_t measures);
  void AddToState(int state, int v, std::vector<uint8_t>& listed, float roofY);
  void BuildGrid();

  std::vector<int> _subMeshVertices;
  struct VertexInfo {
    uint8_t membership = 0;  // kInPolishing | kInPainting | kRoof
    uint8_t corner = 0;      // corner stage
    uint8_t measures = 0;    // kPolishedOffset | kPaintedColor | kPolishedColor, as last counted
  };
  std::vector<VertexInfo> _info;
  float _polishLimit = 0;
  int _polished = 0;
  std::array<int, 2> _phaseEntries{}, _phaseGood{};
  std::array<std::array<int, 5>, 2> _stageGood{};

  // Authored world positions bucketed in cells; cell c holds _items[_start[c] .. _start[c + 1]).
  struct Grid {
    gm::Vector3 origin{0, 0, 0};
    float cell = 0.1f;
    int nx = 0, ny = 0, nz = 0;
    std::vector<uint32_t> start;
    std::vector<int> items;
    std::vector<gm::Vector3> points;  // world positions in item order
  } _grid;
};

}  // namespace Gearmend
