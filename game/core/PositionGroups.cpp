#include "game/core/PositionGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace Gearmend {

namespace {

// The same test as the car's position equality: squared distance strictly below the tolerance squared.
bool Near(const gm::Vector3& a, const gm::Vector3& b) {
  gm::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < PositionGroups::Tolerance * PositionGroups::Tolerance;
}

// Cells twice the tolerance wide: two points within the tolerance are at most one cell apart on every axis,
// with room to spare for rounding in the division.
constexpr float kCell = 2 * PositionGroups::Tolerance;
constexpr int32_t kLimit = 1 << 19;

int32_t CellOf(float v) {
  float c = std::floor(v / kCell);
  // Far-away points share the edge cells; the exact test still decides, so grouping stays the same.
  if (!(c > -kLimit)) return -kLimit;
  if (c > kLimit) return kLimit;
  return static_cast<int32_t>(c);
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
  auto u = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v + kLimit + 1)) & 0x1FFFFFu; };
  return (u(x) << 42) | (u(y) << 21) | u(z);
}

bool Finite(const gm::Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

PositionGroups PositionGroups::Build(const std::vector<gm::Vector3>& positions,
                                     const std::vector<int>& order) {
  PositionGroups g;
  std::unordered_map<uint64_t, std::vector<int>> cells;
  cells.reserve(order.size());
  for (int index : order) {
    const gm::Vector3& p = positions[static_cast<size_t>(index)];
    int best = -1;
    int32_t cx = 0, cy = 0, cz = 0;
    // A point with a non-finite coordinate is near nothing and always starts a group of its own.
    if (Finite(p)) {
      cx = CellOf(p.x);
      cy = CellOf(p.y);
      cz = CellOf(p.z);
      for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            auto it = cells.find(CellKey(cx + dx, cy + dy, cz + dz));
            if (it == cells.end()) continue;
            // Group ids in a cell ascend, so the first match is the cell's earliest.
            for (int id : it->second) {
              if (best >= 0 && id >= best) break;
              if (Near(g.keys[static_cast<size_t>(id)], p)) {
                best = id;
                break;
              }
            }
          }
    }
    if (best < 0) {
      best = static_cast<int>(g.keys.size());
      g.keys.push_back(p);
      g.members.emplace_back();
      if (Finite(p)) cells[CellKey(cx, cy, cz)].push_back(best);
    }
    g.members[static_cast<size_t>(best)].push_back(index);
  }
  return g;
}

PositionGroups PositionGroups::BuildLinear(const std::vector<gm::Vector3>& positions,
                                           const std::vector<int>& order) {
  PositionGroups g;
  for (int index : order) {
    const gm::Vector3& p = positions[static_cast<size_t>(index)];
    size_t found = g.keys.size();
    for (size_t k = 0; k < g.keys.size(); ++k)
      if (Near(g.keys[k], p)) {
        found = k;
        break;
      }
    if (found == g.keys.size()) {
      g.keys.push_back(p);
      g.members.emplace_back();
    }
    g.members[found].push_back(index);
  }
  return g;
}

}  // namespace Gearmend
