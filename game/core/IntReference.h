/*
 * Fixes the generic reference to int and IntVariable, inheriting its constructors and adding
 * nothing.
 */
#pragma once
#include "game/core/BaseReference.h"
#include "game/core/IntVariable.h"

namespace Gearmend {

class IntReference : public BaseReference<int, IntVariable> {
 public:
  using BaseReference<int, IntVariable>::BaseReference;
};

}  // namespace Gearmend
