#pragma once
#include <vector>

#include "platform/math/MathTypes.h"

namespace Gearmend {

// Vertices grouped by position so that a dent moves every copy of a point together. Walking the vertices in
// the given order, a vertex joins the first group (in the order the groups were started) whose key lies
// within Tolerance of it, otherwise it starts a new group keyed by its own position.
class PositionGroups {
 public:
  static constexpr float Tolerance = 0.01f;

  // Group keys in the order the groups were started.
  std::vector<gm::Vector3> keys;
  // The walked vertex indices of each group, in walk order.
  std::vector<std::vector<int>> members;

  // Keys are bucketed in a hash of cells larger than the tolerance, so a vertex looks only at the keys of
  // the cells around it; the groups are exactly those of the linear search.
  static PositionGroups Build(const std::vector<gm::Vector3>& positions, const std::vector<int>& order);
  // The plain form: every vertex is compared with every group found so far.
  static PositionGroups BuildLinear(const std::vector<gm::Vector3>& positions, const std::vector<int>& order);
};

}  // namespace Gearmend
