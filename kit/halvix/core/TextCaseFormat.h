/*
 * The letter-case choices that TextUtility::ToCase switches over, Raw meaning unchanged text.
 */
#pragma once
#include <cstdint>

namespace Halvix::Utility {

enum class TextCaseFormat : int32_t {
  Raw = 0,
  UpperCase = 1,
  LowerCase = 2,
  SentenceCase = 3,
  TitleCase = 4
};

}  // namespace Halvix::Utility
