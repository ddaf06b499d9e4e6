#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/halvix/core/CompositeFormat.h"
#include "kit/halvix/core/FormatArg.h"

namespace Halvix::FilteredLogger {

// A format and its arguments, kept unformatted until some output accepts the message.
struct MessageArgs {
  static constexpr int16_t ArrayForm = 32767;

  std::string_view format;
  std::span<const Utility::FormatArg> parameters;
  // 0 for a plain format, 1 to 3 for the one-to-three-argument forms, ArrayForm for an argument array.
  int16_t argsCount = 0;

  std::string GetMessage() const {
    if (argsCount == 0) return std::string(format);
    return Utility::CompositeFormat::Format(format, parameters);
  }
};

}  // namespace Halvix::FilteredLogger
