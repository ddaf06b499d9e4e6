/*
 * Returns a set variant unchanged, otherwise an odd name hash.
 */
#include "content/CarSpec.h"

#include "content/SeededRandom.h"

namespace gm::content {

uint64_t CarSpec::Variant() const {
  return variant ? *variant : SeededRandom::Hash(name) | 1;
}

}  // namespace gm::content
