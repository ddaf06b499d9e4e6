#pragma once
#include <exception>

namespace Halvix::Utility {

// The outcome of an asynchronous worker target that ended cancelled (set on its future).
class TaskCanceledException : public std::exception {
 public:
  const char* what() const noexcept override { return "A task was canceled."; }
};

}  // namespace Halvix::Utility
