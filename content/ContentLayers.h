#pragma once
#include <cstdint>

namespace gm::content {

// The object layers of the game, named in one place. The car and its tools draw on Default and Tool, the
// garage and the dynamometer room on Environment, rims and tools shown over the interface on Preview; the
// car moves to Shadow on the dynamometer.
class ContentLayers {
 public:
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int Environment = 8;
  static constexpr int Preview = 9;
  static constexpr int Tool = 10;
  static constexpr int Shadow = 11;

  // Names every layer above (LayerMask::Define); safe to call again.
  static void Define();
  static constexpr uint32_t Bit(int layer) { return 1u << layer; }
};

}  // namespace gm::content
