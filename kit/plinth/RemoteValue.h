#pragma once
#include <optional>
#include <string_view>

namespace Tarnwick {

// Remote numbers in the invariant form: the whole text must parse, surrounding blanks aside.
class RemoteValue {
 public:
  static std::optional<int> Parse(std::string_view text);
  // Any number, "inf" and "nan" included.
  static std::optional<double> ParseNumber(std::string_view text);
  // Finite floats only: "nan" and "inf" do not count as numbers.
  static std::optional<double> ParseFloat(std::string_view text);
  // "true"/"false" in any letter case.
  static std::optional<bool> ParseBool(std::string_view text);
};

}  // namespace Tarnwick
