#pragma once
#include <stdexcept>
#include <string>

namespace Halvix {

// An argument outside the values an operation accepts; names the parameter.
class ArgumentOutOfRangeException : public std::out_of_range {
 public:
  ArgumentOutOfRangeException(std::string paramName, const std::string& message)
      : std::out_of_range(message + " (Parameter '" + paramName + "')"), paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

}  // namespace Halvix
