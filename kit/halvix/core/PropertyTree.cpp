/*
 * Stores values and subtrees in two maps and resolves paths by recursion, one subtree at a time.
 * Writes take a plain key and do not walk paths. They report through Changed, which Merge silences
 * while it runs so that ApplyPatch can raise a single event from the result.
 */
#include "kit/halvix/core/PropertyTree.h"

#include <stdexcept>

#include "kit/halvix/core/Exceptions.h"

namespace Halvix {

std::shared_ptr<PropertyTree::Property> PropertyTree::GetProperty(std::string_view path) const {
  if (path.empty()) {
    Exceptions::Throw(std::invalid_argument("Value cannot be null or empty. (Parameter 'key')"));
    return nullptr;
  }
  // The whole path is tried as a key before it is split, so a key that itself contains '/' is
  // found. For "a/b/c" that means key "a/b/c" here, then "b/c" inside subtree "a", then "c" inside
  // "b".
  if (auto it = properties_.find(path); it != properties_.end()) return it->second.property;
  size_t slash = path.find(ConfigTreeSeparatorChar);
  if (slash == std::string_view::npos) return nullptr;
  auto sub = propertyTrees_.find(path.substr(0, slash));
  if (sub == propertyTrees_.end() || !sub->second) return nullptr;
  std::string_view rest = path.substr(slash + 1);
  // A path ending in '/', such as "a/", stops here; passing the empty rest on would report an
  // argument error.
  if (rest.empty()) return nullptr;
  return sub->second->GetProperty(rest);
}

std::string PropertyTree::GetProperty(std::string_view path, std::string_view defaultValue) const {
  // Checked first so that an empty path yields the default instead of the argument error of the
  // other overload.
  if (path.empty()) return std::string(defaultValue);
  auto p = GetProperty(path);
  return p ? p->Value() : std::string(defaultValue);
}

void PropertyTree::AddOrUpdateProperty(const std::string& key, std::string value,
                                       std::optional<ValueKind> kind) {
  auto it = properties_.find(key);
  if (it == properties_.end()) {
    properties_.emplace(
        key, Entry{std::make_shared<Property>(std::move(value)), kind.value_or(ValueKind::String)});
    Changed();
    return;
  }
  // Compared before the writes below, which replace the old kind and move value away. A change of
  // kind alone still raises ObjectChanged, though the property's ValueChanged stays quiet because
  // the text is equal.
  bool differs = it->second.property->Value() != value || (kind && *kind != it->second.kind);
  if (kind) it->second.kind = *kind;
  it->second.property->SetValue(std::move(value));
  if (differs) Changed();
}

std::shared_ptr<PropertyTree> PropertyTree::GetPropertyTree(std::string_view key) const {
  if (auto it = propertyTrees_.find(key); it != propertyTrees_.end()) return it->second;
  size_t slash = key.find(ConfigTreeSeparatorChar);
  if (slash == std::string_view::npos) return nullptr;
  auto sub = propertyTrees_.find(key.substr(0, slash));
  if (sub == propertyTrees_.end() || !sub->second) return nullptr;
  return sub->second->GetPropertyTree(key.substr(slash + 1));
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
  return propertyTrees_.find(key) != propertyTrees_.end();
}

bool PropertyTree::ContainsPropertyKey(std::string_view key) const {
  return properties_.find(key) != properties_.end();
}

void PropertyTree::AddPropertyTree(const std::string& key, std::shared_ptr<PropertyTree> tree) {
  if (!tree) return;
  propertyTrees_[key] = std::move(tree);
  Changed();
}

// The flag holds back ObjectChanged only; a property's own ValueChanged is still raised by
// SetValue during a merge.
void PropertyTree::Changed() {
  if (!suppressEvents_) ObjectChanged.Raise();
}

// Returns whether anything differed and leaves raising the event to the caller. Keys absent from
// the patch stay as they are.
bool PropertyTree::Merge(const PropertyTree& patch) {
  bool changed = false;
  // The earlier flag is restored at the end, so a tree whose events were already suppressed stays
  // silent after ApplyPatch too.
  bool held = suppressEvents_;
  suppressEvents_ = true;
  for (auto& [key, entry] : patch.properties_) {
    auto it = properties_.find(key);
    if (it == properties_.end() || it->second.property->Value() != entry.property->Value() ||
        it->second.kind != entry.kind)
      changed = true;
    AddOrUpdateProperty(key, entry.property->Value(), entry.kind);
  }
  for (auto& [key, sub] : patch.propertyTrees_) {
    if (!sub) continue;
    auto it = propertyTrees_.find(key);
    if (it == propertyTrees_.end() || !it->second) {
      // A clone, so later changes to the patch do not reach this tree.
      propertyTrees_[key] = sub->Clone();
      changed = true;
    } else {
      // Lists are replaced whole; merging them item by item would keep stale tails.
      if (sub->isArray_ || it->second->isArray_) {
        propertyTrees_[key] = sub->Clone();
        changed = true;
      } else if (it->second->Merge(*sub)) {
        changed = true;
      }
    }
  }
  suppressEvents_ = held;
  return changed;
}

void PropertyTree::ApplyPatch(const PropertyTree& patch) {
  if (Merge(patch)) Changed();
}

// Properties are made anew, so subscribers of the source do not follow the copy, and the copy
// starts with events enabled.
std::shared_ptr<PropertyTree> PropertyTree::Clone() const {
  auto copy = std::make_shared<PropertyTree>();
  copy->isArray_ = isArray_;
  for (auto& [key, entry] : properties_)
    copy->properties_.emplace(key, Entry{std::make_shared<Property>(entry.property->Value()), entry.kind});
  for (auto& [key, sub] : propertyTrees_)
    if (sub) copy->propertyTrees_.emplace(key, sub->Clone());
  return copy;
}

}  // namespace Halvix
