#pragma once
// The engine's JSON value (parse, print, build). Game and kit code use it through this header only.
#include <nlohmann/json.hpp>

namespace gm {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace gm
