#include "platform/json/JsonReader.h"

namespace gm {

size_t JsonReader::Depth(std::string_view text, size_t stopAbove) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stopAbove) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

bool JsonReader::Parse(std::string_view text, Json& out, std::string& error, size_t maxDepth) {
  out = Json();
  // The scan sees strings exactly as the parser does, so for every prefix the parser accepts its depth is
  // the one counted here: the parser never holds a value nested deeper than the limit.
  if (Depth(text, maxDepth) > maxDepth) {
    error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  try {
    out = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at ...": keep the readable part.
    if (size_t close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
      what.erase(0, close + 2);
    error = "not valid JSON: " + what;
    out = Json();
    return false;
  }
  return true;
}

}  // namespace gm
