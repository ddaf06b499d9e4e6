#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/PropertyTree.h"

namespace Halvix {

// The kit's configuration: the current tree and the typed nodes built from it. Before the kit core has
// loaded a configuration, the current tree is the packaged "Core/config.json" (what the nodes were authored
// with), so a node read early still has its authored values. Nodes and deserialised subtrees are cached
// while someone holds them; replacing or patching the tree fills the live nodes again.
class Config {
 public:
  static std::shared_ptr<PropertyTree> Current();
  // Makes tree current and refreshes the live nodes (null: an empty configuration).
  static void SetCurrent(std::shared_ptr<PropertyTree> tree);
  // The current tree was changed in place (a patch): refresh the live nodes.
  static void NotifyUpdated();

  // The node under T's key, cached while alive.
  template <class T>
  static std::shared_ptr<T> GetConfigNode() {
    static_assert(std::is_base_of_v<ConfigNode, T>);
    const CacheKey key{typeid(T), {}};
    if (auto cached = Find(key)) return std::static_pointer_cast<T>(cached);
    auto node = std::make_shared<T>();
    node->LoadFrom(*Current());
    return std::static_pointer_cast<T>(Store(key, node, node));
  }

  // The subtree under key (a path) turned into a T; T's defaults when the key is absent. Cached while alive.
  template <class T>
  static std::shared_ptr<T> GetDeserializedPropertyTree(const std::string& key) {
    const CacheKey cacheKey{typeid(T), key};
    if (auto cached = Find(cacheKey)) return std::static_pointer_cast<T>(cached);
    auto value = std::make_shared<T>();
    if (auto subtree = Current()->GetPropertyTree(key))
      JsonTraits<T>::FromJson(Json::ToJsonValue(*subtree), *value);
    return std::static_pointer_cast<T>(Store(cacheKey, value, nullptr));
  }

 private:
  struct CacheKey {
    std::type_index type;
    std::string key;
  };
  static std::shared_ptr<void> Find(const CacheKey& key);
  // Keeps the first instance when two threads raced; returns the one kept.
  static std::shared_ptr<void> Store(const CacheKey& key, std::shared_ptr<void> value,
                                     const std::shared_ptr<ConfigNode>& node);
};

}  // namespace Halvix
