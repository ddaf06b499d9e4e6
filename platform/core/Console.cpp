/*
 * Sends each log line to stderr and to the registered listeners. Everything passes through Write,
 * which takes a snapshot of the shared state under the mutex and does its output after releasing
 * it. The echo switches affect stderr alone; listeners receive every line.
 */
#include "platform/core/Console.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace gm {

namespace {
struct State {
  std::mutex mutex;
  std::vector<std::pair<int, Console::Listener>> listeners;
  int nextId = 1;
  bool echoInfo = true;
  bool echo = true;
};
State& S() {
  // Built on first use, so logging also works from the initializers of other static objects.
  static State state;
  return state;
}
}  // namespace

void Console::Info(std::string_view message) {
  Write(LogLevel::Info, message);
}
void Console::Warning(std::string_view message) {
  Write(LogLevel::Warning, message);
}
void Console::Error(std::string_view message) {
  Write(LogLevel::Error, message);
}

void Console::Write(LogLevel level, std::string_view message) {
  std::vector<Listener> copy;
  bool echo;
  {
    std::lock_guard lock(S().mutex);
    // Info lines need both switches, warnings and errors only echo.
    echo = S().echo && (level != LogLevel::Info || S().echoInfo);
    copy.reserve(S().listeners.size());
    for (auto& [id, l] : S().listeners) copy.push_back(l);
  }
  std::string text(message);
  if (echo) {
    const char* tag = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%s\n", tag, text.c_str());
  }
  // Called without the lock, so a listener may itself log or add and remove listeners without a
  // deadlock. One removed meanwhile can still receive this line from the copy.
  for (auto& l : copy) l(level, text);
}

int Console::AddListener(Listener listener) {
  std::lock_guard lock(S().mutex);
  // Ids count upwards and are not reused, so a stale id cannot remove a newer listener.
  int id = S().nextId++;
  S().listeners.emplace_back(id, std::move(listener));
  return id;
}

void Console::RemoveListener(int id) {
  std::lock_guard lock(S().mutex);
  std::erase_if(S().listeners, [id](auto& p) { return p.first == id; });
}

void Console::SetEchoInfo(bool echo) {
  std::lock_guard lock(S().mutex);
  S().echoInfo = echo;
}

void Console::SetEcho(bool echo) {
  std::lock_guard lock(S().mutex);
  S().echo = echo;
}

}  // namespace gm
