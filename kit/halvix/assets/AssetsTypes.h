#pragma once

namespace Halvix::Assets {

// Registers the assets classes (meta record, configuration, service) with the TypeRegistry. Idempotent.
class AssetsTypes {
 public:
  static void Register();
};

}  // namespace Halvix::Assets
