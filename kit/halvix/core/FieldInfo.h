#pragma once
#include <functional>
#include <string>

#include "platform/json/Json.h"

namespace Halvix {

// One serialisable field of a registered type, read and written as a JSON value.
struct FieldInfo {
  std::string name;  // the member's name
  std::string key;   // its JSON key: an alias when given, else the name
  std::function<gm::Json(const void* object)> get;
  // False when the value does not fit the field; the field keeps its value then.
  std::function<bool(void* object, const gm::Json& value)> set;
};

}  // namespace Halvix
