#pragma once
#include "content/PainterToolParts.h"

namespace gm::content {

// Builds the polisher, the airbrush and the silhouette camera under the main camera. The tools rest in
// the lower right of the view, on the Tool layer, so neither the silhouette nor the picking ray sees them.
class PainterToolBuilder {
 public:
  static PainterToolParts Build(SceneObject& mainCamera);
};

}  // namespace gm::content
