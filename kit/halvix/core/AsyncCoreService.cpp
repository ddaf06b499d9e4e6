/*
 * Drives a service's start and stop, with flags guarding each transition. Initialize and
 * Deinitialize store the callback and call the subclass hook; the matching report clears the
 * state, raises the event and then runs the callback. A refused call only logs a warning, and its
 * callback is dropped.
 */
#include "kit/halvix/core/AsyncCoreService.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"

namespace Halvix {

void AsyncCoreService::Initialize(std::function<void(bool)> callback) {
  if (initialized_) {
    Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                       Utility::ReflectionUtility::NameOf(typeid(*this)));
    return;
  }
  if (initializing_) {
    // A second start while one runs would replace the first caller's callback.
    Log::WarningFormat("Cannot initialize service of type '{0}'. Its initialization is in progress.",
                       Utility::ReflectionUtility::NameOf(typeid(*this)));
    return;
  }
  initializing_ = true;
  initCallback_ = std::move(callback);
  WillInitialize.Raise();
  // The default hook reports success from inside this call, so the flag and the callback must
  // already be set.
  OnInitialize();
}

void AsyncCoreService::OnInitializationFinished(bool result) {
  if (!initializing_) return;
  initializing_ = false;
  initialized_ = result;
  // Moved out before the events, so a handler may start the service again without its new callback
  // being lost.
  auto callback = std::move(initCallback_);
  initCallback_ = nullptr;
  if (result)
    InitializationSucceeded.Raise();
  else
    InitializationFailed.Raise();
  if (callback) callback(result);
}

void AsyncCoreService::Deinitialize(std::function<void()> callback) {
  if (!initialized_ || deinitializing_) {
    Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                       Utility::ReflectionUtility::NameOf(typeid(*this)));
    return;
  }
  deinitializing_ = true;
  deinitCallback_ = std::move(callback);
  WillDeinitialize.Raise();
  OnDeinitialize();
}

void AsyncCoreService::OnDeinitialized() {
  if (!deinitializing_) return;
  deinitializing_ = false;
  // Stays true until here, so a start requested during the stop is refused.
  initialized_ = false;
  auto callback = std::move(deinitCallback_);
  deinitCallback_ = nullptr;
  Deinitialized.Raise();
  if (callback) callback();
}

}  // namespace Halvix
