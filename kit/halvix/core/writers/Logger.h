#pragma once
#include <array>
#include <mutex>
#include <string>

#include "kit/halvix/core/CompositeFormat.h"
#include "kit/halvix/core/FormatArg.h"
#include "platform/core/Console.h"

// The game's own console writer: the text forms of all arguments joined with ", ", at the level given
// (errors when none is). One process-wide buffer, cleared at the start of each call, serves every line.
class Logger {
 public:
  enum class Type { Error = 0, Warning = 1, Log = 2 };

  template <class... A>
  static void Write(const A&... arguments) {
    Write(Type::Error, arguments...);
  }
  template <class... A>
  static void Write(Type type, const A&... arguments) {
    const std::array<Halvix::Utility::FormatArg, sizeof...(A)> args{Halvix::Utility::FormatArg(arguments)...};
    std::lock_guard lock(Mutex());
    std::string& buffer = Buffer();
    buffer.clear();
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) buffer += ", ";
      Halvix::Utility::CompositeFormat::AppendValue(buffer, args[i]);
    }
    switch (type) {
      case Type::Error:
        gm::Console::Error(buffer);
        break;
      case Type::Warning:
        gm::Console::Warning(buffer);
        break;
      case Type::Log:
        gm::Console::Info(buffer);
        break;
    }
  }

 private:
  static std::string& Buffer() {
    static std::string buffer;
    return buffer;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
};
