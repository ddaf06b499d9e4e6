#pragma once
#include <cstdint>

#include "content/BodySurface.h"
#include "content/MeshBuilder.h"

namespace gm::content {

// Samples a body surface into a closed grid of rings along the car and sorts its quads into paint, glass
// and soft-top trim. Ring and station lines are laid along the window edges, so the glass has clean
// borders; glass and trim get vertices of their own, so no vertex is shared with the paint.
class BodyMesher {
 public:
  // Vertices the sampled grid aims at (before the split into paint and glass).
  static constexpr int kTargetGridVertices = 9500;

  struct Result {
    int stations = 0;   // rings along the car
    int ringSize = 0;   // vertices per ring
    float spacing = 0;  // aimed distance between neighbouring vertices
  };

  // Adds the body skin to builder (sub-meshes kCarPaint, kCarGlass and kCarTrim).
  static Result Build(const BodySurface& surface, MeshBuilder& builder);
};

}  // namespace gm::content
