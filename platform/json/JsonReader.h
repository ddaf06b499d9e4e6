#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace gm {

// Parses JSON from outside (files, patches, servers) without throwing and without deep recursion: nesting
// deeper than the limit is refused by a flat scan before the parser or any recursive walk sees the text.
class JsonReader {
 public:
  // Arrays and objects inside one another, the outermost counting as 1. Every reader of outside JSON in the
  // project refuses documents nested deeper than this.
  static constexpr size_t kMaxDepth = 64;

  // True with the value in out; false with a message in error ("nested deeper than 64 levels", "not valid
  // JSON: ...") and out null.
  static bool Parse(std::string_view text, Json& out, std::string& error, size_t maxDepth = kMaxDepth);
  // The deepest nesting of arrays and objects outside strings, scanning stops once it passes stopAbove.
  static size_t Depth(std::string_view text, size_t stopAbove = kMaxDepth);
};

}  // namespace gm
