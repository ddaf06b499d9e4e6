#pragma once

namespace Halvix {

// Registers the kit core's classes (outputs, loaders, configuration nodes, services) with the TypeRegistry.
// Idempotent; the logger and the kit core call it before they look classes up by name.
class CoreTypes {
 public:
  static void Register();
};

}  // namespace Halvix
