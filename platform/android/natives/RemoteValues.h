#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gm::android {

// The remote-values document: one JSON object of key to value. String values are taken as they are;
// numbers and booleans as their JSON text (a hand-written file may say 60 for "60"). Anything else (not
// JSON, not an object, a nested value, an empty key) refuses the whole document, with the reason.
class RemoteValues {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  static constexpr size_t kMaxBytes = size_t{1} << 20;

  static bool Parse(std::string_view text, Entries& out, std::string& why);
};

}  // namespace gm::android
