#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/core/JsonTraits.h"
#include "kit/halvix/core/PropertyTree.h"
#include "platform/json/Json.h"

namespace Halvix {

// The kit's serializer. Registered classes are written field by field under their JSON keys (the field
// name, or the alias given at registration); null pointers and empty optionals are written as null.
class Json {
 public:
  template <class T>
  static std::string SerializeToString(const T& value, bool prettyPrint = false) {
    return Dump(JsonTraits<T>::ToJson(value), prettyPrint);
  }
  // Nothing when the text is not JSON or does not fit T (error, when given, says why).
  template <class T>
  static std::optional<T> DeserializeFromString(std::string_view text, std::string* error = nullptr) {
    gm::Json json;
    if (!Parse(text, json, error)) return std::nullopt;
    T value{};
    if (!JsonTraits<T>::FromJson(json, value)) {
      if (error) *error = "JSON does not match the expected structure";
      return std::nullopt;
    }
    return value;
  }

  // Parses without throwing; text nested deeper than gm::JsonReader::kMaxDepth (64) is refused.
  static bool Parse(std::string_view text, gm::Json& out, std::string* error = nullptr);
  static std::string Dump(const gm::Json& value, bool prettyPrint = false);

  // Null when the text is not JSON. A top-level value that is not an object or array gives an empty tree.
  static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view text,
                                                               std::string* error = nullptr);
  static std::shared_ptr<PropertyTree> ToPropertyTree(const gm::Json& value);
  static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false);
  static gm::Json ToJsonValue(const PropertyTree& tree);

  // The text as a JSON string body (no quotes), and with quotes.
  static std::string Escape(std::string_view text);
  static std::string Enquote(std::string_view text);
};

}  // namespace Halvix
