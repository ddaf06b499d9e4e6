/*
 * Compares vectors by squared distance, which needs no square root, and converts power: 100 hp
 * gives 73.5499, so 74 kW.
 */
#include "game/core/Extensions.h"

#include "platform/math/Mathf.h"

namespace Gearmend {

bool Extensions::Vector3Equal(const gm::Vector3& lhs, const gm::Vector3& rhs, float accuracy) {
  gm::Vector3 d = lhs - rhs;
  // The test is strict, so an accuracy of 0 rejects even identical vectors.
  return d.x * d.x + d.y * d.y + d.z * d.z < accuracy * accuracy;
}

int Extensions::ConvertToKW(float hp) {
  return gm::Mathf::RoundToInt(hp * KilowattFactor);
}

}  // namespace Gearmend
