/*
 * Returns the state list by reference, falling back to one shared static empty vector.
 */
#include "kit/halvix/privacy/ConsentViewResult.h"

namespace Halvix::Privacy {

const std::vector<ConsentState>& ConsentViewResult::ConsentsStates() const {
  static const std::vector<ConsentState> empty;
  return states_ ? *states_ : empty;
}

}  // namespace Halvix::Privacy
