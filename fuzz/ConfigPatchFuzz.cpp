// The kit core's configuration and its stored patch on arbitrary text (the two split at the first NUL byte):
// parsed into trees, the patch applied, the result written back; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/PropertyTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view base = input.substr(0, split);
  std::string_view patch = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::string error;
  auto tree = Halvix::Json::GetPropertyTreeFromJson(base, &error);
  if (!tree) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (auto patchTree = Halvix::Json::GetPropertyTreeFromJson(patch)) tree->ApplyPatch(*patchTree);
  std::string text = Halvix::Json::GetJsonFromPropertyTree(*tree);
  // What the kit writes it reads again.
  if (!Halvix::Json::GetPropertyTreeFromJson(text)) __builtin_trap();
  return 0;
}
