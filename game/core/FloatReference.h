/*
 * Fixes the generic reference to float and FloatVariable, inheriting its constructors and adding
 * nothing.
 */
#pragma once
#include "game/core/BaseReference.h"
#include "game/core/FloatVariable.h"

namespace Gearmend {

class FloatReference : public BaseReference<float, FloatVariable> {
 public:
  using BaseReference<float, FloatVariable>::BaseReference;
};

}  // namespace Gearmend
