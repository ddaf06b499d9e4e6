#pragma once

namespace Halvix::CrossPromo {

// Registers the cross-promotion service with the Quoll source and the four impression and click targets
// (the set the service creates at its start). Idempotent.
class QuollTypes {
 public:
  static void Register();
};

}  // namespace Halvix::CrossPromo
