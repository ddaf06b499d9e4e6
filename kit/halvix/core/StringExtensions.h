#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace PlinthExtension {

// Splitting shortcuts of the game-side kit.
class StringExtensions {
 public:
  // Splits at every separator and drops the empty pieces.
  static std::vector<std::string> SplitWithoutEmpty(std::string_view text, char separator);
  // Splits at every occurrence of separator (kept pieces may be empty). An empty separator splits nothing.
  static std::vector<std::string> Split(std::string_view text, std::string_view separator);
  // At most count pieces: the last one holds the rest of the text, separators included. count 0 gives none.
  static std::vector<std::string> Split(std::string_view text, char separator, size_t count);
};

}  // namespace PlinthExtension
