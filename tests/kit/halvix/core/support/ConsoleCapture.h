/*
 * Collects the console's lines so that tests can count and search them. The constructor turns echo
 * off and registers a listener, the destructor reverses both, and one mutex guards the list for
 * the listener and the readers.
 */
#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Console.h"

// Records the engine console's lines while alive (from any thread) and keeps them off stderr.
class ConsoleCapture {
 public:
  struct Line {
    gm::LogLevel level;
    std::string text;
  };

  ConsoleCapture() {
    gm::Console::SetEcho(false);
    // The listener holds this object's address, so it must be removed before the object is gone.
    id_ = gm::Console::AddListener([this](gm::LogLevel level, const std::string& text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, text});
    });
  }
  ~ConsoleCapture() {
    gm::Console::RemoveListener(id_);
    gm::Console::SetEcho(true);
  }

  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  size_t Count(gm::LogLevel level) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
  }
  bool Contains(gm::LogLevel level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};
