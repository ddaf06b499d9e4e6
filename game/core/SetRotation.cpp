/*
 * Applies one fixed rotation when the object is created; nothing here reapplies it later.
 */
#include "game/core/SetRotation.h"

#include "platform/core/Transform.h"
#include "platform/math/Rotation.h"

namespace Gearmend {

void SetRotation::OnCreate() {
  cachedTransform()->SetRotation(gm::Rotation::Euler(90, 0, 0));
}

}  // namespace Gearmend
