#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/core/SmartProperty.h"
#include "platform/core/Event.h"

namespace Halvix {

// The kit's configuration as a tree: text values by key and subtrees by key. Paths separate keys with '/'.
// Each value remembers which JSON kind it came from, so the tree turns back into the same JSON; arrays are
// subtrees keyed "0", "1", ... marked as arrays.
class PropertyTree {
 public:
  using Property = SmartProperty<std::string>;
  enum class ValueKind : uint8_t { String, Number, Bool, Null };
  struct Entry {
    std::shared_ptr<Property> property;
    ValueKind kind = ValueKind::String;
  };

  static constexpr char ConfigTreeSeparatorChar = '/';

  PropertyTree() = default;
  PropertyTree(const PropertyTree&) = delete;
  PropertyTree& operator=(const PropertyTree&) = delete;

  // The property under path ("a/b/c" walks subtrees), or null. An empty path is reported through
  // Exceptions::Throw as an argument error.
  std::shared_ptr<Property> GetProperty(std::string_view path) const;
  // The value under path, or defaultValue.
  std::string GetProperty(std::string_view path, std::string_view defaultValue) const;
  // Sets the value in place when the key exists (its subscribers see the change), else adds it. kind, when
  // given, replaces the remembered JSON kind.
  void AddOrUpdateProperty(const std::string& key, std::string value,
                           std::optional<ValueKind> kind = std::nullopt);
  // The subtree under key or path, or null.
  std::shared_ptr<PropertyTree> GetPropertyTree(std::string_view key) const;
  bool ContainsPropertyTreeKey(std::string_view key) const;
  bool ContainsPropertyKey(std::string_view key) const;
  void AddPropertyTree(const std::string& key, std::shared_ptr<PropertyTree> tree);

  const std::map<std::string, Entry, std::less<>>& Properties() const { return properties_; }
  const std::map<std::string, std::shared_ptr<PropertyTree>, std::less<>>& PropertyTrees() const {
    return propertyTrees_;
  }
  bool IsArray() const { return isArray_; }
  void SetIsArray(bool isArray) { isArray_ = isArray; }
  bool Empty() const { return properties_.empty() && propertyTrees_.empty(); }

  // Adds or replaces values and subtrees from patch, merging subtrees key by key so that everything that
  // watches a value keeps watching the live one. Events are held back while it runs; ObjectChanged is
  // raised once at the end when anything changed.
  void ApplyPatch(const PropertyTree& patch);
  std::shared_ptr<PropertyTree> Clone() const;

  // Raised when a value or subtree of this tree is added or changed (not for deeper subtrees).
  gm::Event<> ObjectChanged;
  bool EventsSuppressed() const { return suppressEvents_; }
  void SetEventsSuppressed(bool suppressed) { suppressEvents_ = suppressed; }

 private:
  bool Merge(const PropertyTree& patch);
  void Changed();

  std::map<std::string, Entry, std::less<>> properties_;
  std::map<std::string, std::shared_ptr<PropertyTree>, std::less<>> propertyTrees_;
  bool isArray_ = false;
  bool suppressEvents_ = false;
};

}  // namespace Halvix
