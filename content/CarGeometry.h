#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/CarTraits.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Mesh.h"

namespace gm::content {

// The generated, immutable data of one car: the body mesh arrays, the wheel centres, the five viewpoints and
// the measured traits. Instances copy it into fresh meshes, because the game reshapes a car's mesh.
struct CarGeometry {
  struct Pose {
    Vector3 position;
    Quaternion rotation;
  };

  std::vector<Vector3> vertices, normals;
  std::vector<Color> colors;
  std::vector<std::vector<uint32_t>> subMeshes;
  // Wheel centres by wheel number: 0 front left (-x, +z), 1 rear left, 2 rear right, 3 front right.
  std::array<Vector3, 4> wheels{};
  // Viewpoints by stage: 0 front left, 1 rear left, 2 roof, 3 rear right, 4 front right.
  std::array<Pose, 5> views{};
  CarTraits traits;
  int gridStations = 0, gridRing = 0;

  std::shared_ptr<Mesh> MakeMesh() const;
  // Distinct vertices used by a sub-mesh's triangles.
  int SubMeshVertexCount(int subMesh) const;
  // A digest of every array, to compare generations.
  uint64_t Hash() const;
};

}  // namespace gm::content
