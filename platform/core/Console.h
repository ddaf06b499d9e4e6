#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace gm {

enum class LogLevel { Info, Warning, Error };

// The engine's log console. Lines go to stderr and to any listeners (tests, the tester overlay).
class Console {
 public:
  using Listener = std::function<void(LogLevel, const std::string&)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Returns an id for RemoveListener. Listeners may be added from any thread.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
  // Headless runs keep info lines off stderr unless asked (warnings and errors always show).
  static void SetEchoInfo(bool echo);
  static void SetEcho(bool echo);
};

}  // namespace gm
