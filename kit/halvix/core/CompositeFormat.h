#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "kit/halvix/core/FormatArg.h"

namespace Halvix::Utility {

// Numbered-placeholder formatting: "{0}", "{1,8}", "{2:F2}", "{{" and "}}" for braces. Numbers use the
// invariant culture. Supported specifiers: D, X, F, N, E, G, P, R (with an optional precision) and simple
// custom patterns of '0', '#', ',' and '.'. A placeholder that is malformed or names a missing argument
// is copied unchanged instead of failing the caller (log lines must never throw).
class CompositeFormat {
 public:
  static std::string Format(std::string_view format, std::span<const FormatArg> args);
  static std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
  }
  static void AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args);
  // One value with an optional specifier ("F2", "X8", "0.00").
  static void AppendValue(std::string& out, const FormatArg& arg, std::string_view specifier = {});
};

}  // namespace Halvix::Utility
