/*
 * Loads a node's registered fields in two passes, defaults first and then the values found under
 * its key. A configuration change repeats the load, unless useThisConfig is set, and then notifies
 * subscribers if the node wants that.
 */
#include "kit/halvix/core/ConfigNode.h"

#include <typeinfo>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/PropertyTree.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix {

void ConfigNode::OnOwnerContainerUpdated() {
  if (!useThisConfig) LoadFrom(*Config::Current());
  if (WantsExternalUpdates()) OnContentExternallyUpdated();
}

bool ConfigNode::LoadFrom(const PropertyTree& root) {
  const TypeInfo* info = TypeRegistry::Find(typeid(*this));
  if (!info) {
    Log::WarningFormat("Configuration node '{0}' is not a registered class; it keeps its values.", Key());
    return false;
  }
  bool ok = true;
  // Without this reset, a key that has disappeared from the document would leave its earlier value
  // in the field.
  if (auto defaults = info->CreateRaw())
    for (const FieldInfo& f : info->Fields()) f.set(this, f.get(defaults.get()));
  auto subtree = root.GetPropertyTree(Key());
  isUpToDateWithConfig = subtree != nullptr;
  if (subtree && !info->FromJson(this, Json::ToJsonValue(*subtree))) {
    Log::WarningFormat(
        "Configuration node '{0}' has values that do not fit its fields; those keep their defaults.", Key());
    ok = false;
  }
  OnLoaded();
  Validate();
  return ok;
}

}  // namespace Halvix
