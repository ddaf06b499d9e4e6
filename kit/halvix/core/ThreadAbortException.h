#pragma once
#include <exception>

namespace Halvix::Utility {

// Thrown by a worker-thread target to abandon its work; the thread reports the result "Aborted" (or
// "Aborted with nested exception" when it arrives nested in another exception).
class ThreadAbortException : public std::exception {
 public:
  const char* what() const noexcept override { return "Thread was being aborted."; }
};

}  // namespace Halvix::Utility
