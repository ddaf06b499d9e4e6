#pragma once

namespace gm::content {

// The sub-meshes of a car body, each drawn with its own material. Paint comes first: it is the surface the
// tools work on.
enum CarSubMesh : int {
  kCarPaint = 0,
  kCarGlass = 1,
  kCarTrim = 2,    // black plastic and rubber: bumpers, grille, mirrors, soft tops
  kCarChrome = 3,  // handles, exhausts, grille bars
  kCarHeadlight = 4,
  kCarTaillight = 5,
  kCarSubMeshCount = 6,
};

}  // namespace gm::content
