#pragma once
#include <string>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Halvix::Utility {

// Named scene objects that receive callbacks from native libraries, which address them by name. They live
// under one parent object, "NativeProxyParent", that survives scene loads.
class NativeProxyUtility {
 public:
  static constexpr const char* ParentName = "NativeProxyParent";

  // The proxy of that name carrying a T, created (object, component, or both) when missing.
  template <class T>
  static T* GetOrAddNativeProxy(const std::string& name) {
    static_assert(std::is_base_of_v<gm::Component, T>);
    gm::SceneObject* object = FindProxy(name);
    if (!object) object = CreateProxy(name);
    if (!object) return nullptr;
    if (T* existing = object->GetComponent<T>()) return existing;
    return object->AddComponent<T>();
  }
  template <class T>
  static T* GetNativeProxy(const std::string& name) {
    gm::SceneObject* object = FindProxy(name);
    return object ? object->GetComponent<T>() : nullptr;
  }
  static void RemoveNativeProxy(const std::string& name);
  // Destroys the parent and every proxy (kit shut-down).
  static void RemoveAll();

  static gm::SceneObject* FindProxy(const std::string& name);

 private:
  static gm::SceneObject* Parent(bool create);
  static gm::SceneObject* CreateProxy(const std::string& name);
};

}  // namespace Halvix::Utility
