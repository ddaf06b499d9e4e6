/*
 * Builds a new EmbeddedSquare from the placement's next ready queue element, or returns null when
 * no element is ready.
 */
#include "kit/halvix/crosspromo/EmbeddedSquareController.h"

namespace Halvix::CrossPromo {

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
  auto element = GetNextReadyQueueElement(placement, false, true);
  if (!element) return nullptr;
  return std::make_shared<EmbeddedSquare>(*element, placement, context().services);
}

}  // namespace Halvix::CrossPromo
