#pragma once
#include "platform/core/SceneObject.h"

namespace gm::content {

// Builds the wheel drill, hidden, on the Tool layer. Its origin is the tip of the socket and it points along
// its local +z; child 0 is the housing, whose child 0 is the chuck with the socket, turning about its local
// z.
class DrillToolBuilder {
 public:
  static SceneObject* Build(Transform* parent = nullptr);
};

}  // namespace gm::content
