#pragma once
#include <string>

#include "platform/core/Event.h"

namespace Halvix {

class PropertyTree;

// A typed view of one key of the kit's configuration. Its registered fields (TypeRegistry) are filled from
// the subtree under Key(); fields the document lacks keep their defaults. When the configuration changes the
// node is filled again and raises UpdatedExternally.
class ConfigNode {
 public:
  virtual ~ConfigNode() = default;

  // Keep the values set in code instead of reading the document.
  bool useThisConfig = false;
  // The document had a subtree for this node the last time it was read.
  bool isUpToDateWithConfig = false;

  gm::Event<> UpdatedExternally;

  virtual std::string Key() const = 0;
  virtual bool IsValid() const { return true; }
  virtual void Validate() {}
  virtual bool WantsExternalUpdates() const { return true; }
  // The configuration was replaced or patched: read it again and tell the subscribers.
  virtual void OnOwnerContainerUpdated();
  virtual void OnContentExternallyUpdated() { UpdatedExternally.Raise(); }

  // Every registered field back to its default, then the values under Key() in root. False when the class is
  // not registered or a value did not fit its field (that field keeps its default).
  bool LoadFrom(const PropertyTree& root);

 protected:
  // After every load (drop caches built from the fields).
  virtual void OnLoaded() {}
};

}  // namespace Halvix
