/*
 * Holds process-wide reset callbacks: Register appends them, and ResetAll runs them in
 * registration order without removing them, so each later ResetAll runs them again.
 */
#include "platform/core/StaticRegistry.h"

#include <mutex>
#include <vector>

namespace gm {

namespace {
// Function-local, so it is ready when another source file registers during static initialisation.
std::mutex& M() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

bool StaticRegistry::Register(std::function<void()> reset) {
  std::lock_guard lock(M());
  Resets().push_back(std::move(reset));
  return true;
}

void StaticRegistry::ResetAll() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(M());
    copy = Resets();
  }
  // Runs on the copy with the lock released, so a reset may itself call Register.
  for (auto& r : copy) r();
}

}  // namespace gm
