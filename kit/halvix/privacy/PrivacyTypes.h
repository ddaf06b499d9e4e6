#pragma once

namespace Halvix::Privacy {

// Registers the consent service, its views, storages and configuration nodes with the TypeRegistry, so the
// kit core starts the service and the configuration can name them. Idempotent; the app calls it before the
// kit starts.
class PrivacyTypes {
 public:
  static void Register();
};

}  // namespace Halvix::Privacy
