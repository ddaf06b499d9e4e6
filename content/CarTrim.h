#pragma once
#include "content/BodySurface.h"
#include "content/MeshBuilder.h"

namespace gm::content {

// The parts fitted on a body's skin: bumpers, grille, lamps, mirrors, handles, sills, exhaust and the
// extras of some styles (load bed liner, roof rails). Each is a closed part of its own sub-mesh.
class CarTrim {
 public:
  static void Build(const BodySurface& surface, MeshBuilder& builder);
};

}  // namespace gm::content
