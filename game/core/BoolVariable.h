/*
 * A shared yes/no value whose reset writes false without raising ValueChanged.
 */
#pragma once
#include "game/core/BaseVariable.h"

namespace Gearmend {

class BoolVariable : public BaseVariable<bool> {
 public:
  using BaseVariable<bool>::BaseVariable;
  void ResetValue() override { _value = false; }
};

}  // namespace Gearmend
