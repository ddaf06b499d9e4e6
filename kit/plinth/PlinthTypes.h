#pragma once

namespace Tarnwick {

// Registers the game-side kit's services (remote configuration, advertising identifier) and nodes with the
// TypeRegistry, so the kit core starts them. Idempotent; the app calls it before the kit starts.
class PlinthTypes {
 public:
  static void Register();
};

}  // namespace Tarnwick
