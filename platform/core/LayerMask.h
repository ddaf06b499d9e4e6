#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace gm {

// The 32 object layers by name. The game defines its layer names once at start-up; masks are bit sets.
class LayerMask {
 public:
  static void Define(int layer, std::string name);
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Everything = 0xFFFFFFFFu;
  static constexpr uint32_t Nothing = 0u;
  static constexpr uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
};

}  // namespace gm
