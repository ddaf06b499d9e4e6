/*
 * Fixes the generic variable to float and supplies its reset, which writes zero straight to
 * _value.
 */
#pragma once
#include "game/core/BaseVariable.h"

namespace Gearmend {

class FloatVariable : public BaseVariable<float> {
 public:
  using BaseVariable<float>::BaseVariable;
  void ResetValue() override { _value = 0.0f; }
};

}  // namespace Gearmend
