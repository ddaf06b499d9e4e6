/*
 * Returns a thread's name, or a shared empty string for an empty handle.
 */
#include "kit/halvix/core/WorkerThread.h"

namespace Halvix::Utility {

const std::string& WorkerThread::Name() const {
  static const std::string none;
  return state_ ? state_->name : none;
}

}  // namespace Halvix::Utility
