/*
 * Maps between the 32 layer numbers and their names through one shared table, built on first use,
 * and turns names into bit masks.
 */
#include "platform/core/LayerMask.h"

#include <array>

namespace gm {

namespace {
// Layer 0 is always "Default"; the rest are named by the game.
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

void LayerMask::Define(int layer, std::string name) {
  if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

int LayerMask::NameToLayer(std::string_view name) {
  // Undefined layers hold empty names, so an empty query would otherwise match one of them. With
  // duplicate names the lowest layer wins.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (Names()[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? Names()[layer] : std::string();
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // An unknown name gives -1, for which Bit returns 0, so it adds nothing to the mask.
  for (auto n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

}  // namespace gm
