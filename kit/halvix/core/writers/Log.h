/*
 * Passes messages to the engine console at three levels; the Format variants first build the whole
 * text through one shared helper.
 */
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "kit/halvix/core/CompositeFormat.h"
#include "kit/halvix/core/FormatArg.h"
#include "platform/core/Console.h"

namespace Tarnwick::Utils {

// The game-side kit's console writer: straight to the engine console, past the kit's filter.
class Log {
 public:
  // The message goes on as it is, so "{0}" in it is not filled in here.
  static void Info(std::string_view message) { gm::Console::Info(message); }
  static void Warning(std::string_view message) { gm::Console::Warning(message); }
  static void Error(std::string_view message) { gm::Console::Error(message); }

  template <class... A>
  static void InfoFormat(std::string_view format, const A&... parameters) {
    gm::Console::Info(Format(format, parameters...));
  }
  template <class... A>
  static void WarningFormat(std::string_view format, const A&... parameters) {
    gm::Console::Warning(Format(format, parameters...));
  }
  template <class... A>
  static void ErrorFormat(std::string_view format, const A&... parameters) {
    gm::Console::Error(Format(format, parameters...));
  }

 private:
  // Wraps each parameter in a FormatArg so that differing types fit one array. The array's size
  // follows the parameter count, so a call without parameters passes an empty one.
  template <class... A>
  static std::string Format(std::string_view format, const A&... parameters) {
    const std::array<Halvix::Utility::FormatArg, sizeof...(A)> args{
        Halvix::Utility::FormatArg(parameters)...};
    return Halvix::Utility::CompositeFormat::Format(format, args);
  }
};

}  // namespace Tarnwick::Utils
