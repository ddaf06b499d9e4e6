/*
 * Converts JSON text to gm::Json values and PropertyTrees and back. Reading goes from Parse
 * through ToPropertyTree to Fill, which stores scalars as text together with their kind, and
 * objects and arrays as subtrees. Writing goes through ToJsonValue, which uses that kind to
 * restore the JSON type, and then Dump. A tree marked as an array keeps its items under their
 * indexes as keys, and both directions rely on that form.
 */
#include "kit/halvix/core/Json.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/json/JsonReader.h"

namespace Halvix {

bool Json::Parse(std::string_view text, gm::Json& out, std::string* error) {
  // Depth-limited: the trees built from it are filled and walked recursively.
  std::string why;
  if (!gm::JsonReader::Parse(text, out, why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

std::string Json::Dump(const gm::Json& value, bool prettyPrint) {
  // Invalid UTF-8 in a string is replaced rather than failing the whole document.
  return value.dump(prettyPrint ? 2 : -1, ' ', false, gm::Json::error_handler_t::replace);
}

namespace {

// Recurses once per nesting level. Array items get the keys "0", "1", "2" and so on, and the array
// flag is what later tells them from an object with such keys.
void Fill(PropertyTree& tree, const gm::Json& value) {
  auto add = [&](const std::string& key, const gm::Json& v) {
    using Kind = PropertyTree::ValueKind;
    if (v.is_object() || v.is_array()) {
      auto sub = std::make_shared<PropertyTree>();
      sub->SetIsArray(v.is_array());
      Fill(*sub, v);
      tree.AddPropertyTree(key, std::move(sub));
    } else if (v.is_string()) {
      tree.AddOrUpdateProperty(key, v.get<std::string>(), Kind::String);
    } else if (v.is_boolean()) {
      tree.AddOrUpdateProperty(key, v.get<bool>() ? "true" : "false", Kind::Bool);
    } else if (v.is_number()) {
      tree.AddOrUpdateProperty(key, v.dump(), Kind::Number);
    } else {
      tree.AddOrUpdateProperty(key, "", Kind::Null);
    }
  };
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) add(it.key(), it.value());
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) add(std::to_string(i), value[i]);
  }
}

gm::Json ValueOf(const PropertyTree::Entry& entry) {
  using Kind = PropertyTree::ValueKind;
  const std::string& text = entry.property->Value();
  switch (entry.kind) {
    case Kind::Null:
      return nullptr;
    case Kind::Bool:
      return text == "true";
    case Kind::Number: {
      // With exceptions off, text that is no number parses to a discarded value and is then
      // written as a string: "7" gives 7, "abc" gives "abc".
      gm::Json n = gm::Json::parse(text, nullptr, false);
      return n.is_number() ? n : gm::Json(text);
    }
    case Kind::String:
      break;
  }
  return text;
}

}  // namespace

std::shared_ptr<PropertyTree> Json::ToPropertyTree(const gm::Json& value) {
  auto tree = std::make_shared<PropertyTree>();
  // Set before the first property is added, so that filling the tree raises no change events on
  // it.
  tree->SetEventsSuppressed(true);
  tree->SetIsArray(value.is_array());
  Fill(*tree, value);
  tree->SetEventsSuppressed(false);
  return tree;
}

std::shared_ptr<PropertyTree> Json::GetPropertyTreeFromJson(std::string_view text, std::string* error) {
  gm::Json value;
  if (!Parse(text, value, error)) return nullptr;
  return ToPropertyTree(value);
}

gm::Json Json::ToJsonValue(const PropertyTree& tree) {
  if (tree.IsArray()) {
    // Items in index order, whatever mix of values and subtrees they are.
    std::vector<std::pair<size_t, gm::Json>> items;
    // Keys are compared as numbers, because as text "10" would come before "2". A key that does
    // not start with a number goes last.
    auto index = [](const std::string& key) {
      size_t i = 0;
      auto r = std::from_chars(key.data(), key.data() + key.size(), i);
      return r.ec == std::errc() ? i : SIZE_MAX;
    };
    // Values and subtrees are listed separately, so [5,{"a":1},7] arrives as 0, 2 and then 1; the
    // sort restores 0, 1, 2.
    for (auto& [key, entry] : tree.Properties()) items.emplace_back(index(key), ValueOf(entry));
    for (auto& [key, sub] : tree.PropertyTrees()) items.emplace_back(index(key), ToJsonValue(*sub));
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
    gm::Json out = gm::Json::array();
    for (auto& [i, v] : items) out.push_back(std::move(v));
    return out;
  }
  gm::Json out = gm::Json::object();
  for (auto& [key, entry] : tree.Properties()) out[key] = ValueOf(entry);
  for (auto& [key, sub] : tree.PropertyTrees()) out[key] = ToJsonValue(*sub);
  return out;
}

std::string Json::GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint) {
  return Dump(ToJsonValue(tree), prettyPrint);
}

std::string Json::Escape(std::string_view text) {
  // Enquote puts one quote at each end, so cutting the first and last characters leaves the
  // escaped body.
  std::string quoted = Enquote(text);
  return quoted.substr(1, quoted.size() - 2);
}

std::string Json::Enquote(std::string_view text) {
  return Dump(gm::Json(std::string(text)));
}

}  // namespace Halvix
