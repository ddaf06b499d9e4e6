/*
 * Holds an integer value and gives it a reset to zero.
 */
#pragma once
#include "game/core/BaseVariable.h"

namespace Gearmend {

class IntVariable : public BaseVariable<int> {
 public:
  using BaseVariable<int>::BaseVariable;
  void ResetValue() override { _value = 0; }
};

}  // namespace Gearmend
