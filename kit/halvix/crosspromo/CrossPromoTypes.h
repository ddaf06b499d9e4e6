#pragma once

namespace Halvix::CrossPromo {

// Registers the cross-promotion classes (configuration, service, interfaces) with the TypeRegistry.
// Idempotent.
class CrossPromoTypes {
 public:
  static void Register();
};

}  // namespace Halvix::CrossPromo
