#pragma once
#include <string>

#include "kit/halvix/core/Json.h"

namespace Halvix {

// An HTTP body holding a value's JSON in UTF-8, with the media type "application/json".
struct JsonHttpContent {
  static constexpr const char* MediaType = "application/json";

  template <class T>
  explicit JsonHttpContent(const T& value) : body(Json::SerializeToString(value)) {}

  std::string body;
  std::string mediaType = MediaType;
};

}  // namespace Halvix
