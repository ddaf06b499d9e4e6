/*
 * Maps the callback-based service interface onto two synchronous hooks: StartService and
 * StopService run the hook and call done before they return, with initialized_ as the reported
 * result of a start.
 */
#include "kit/halvix/core/CoreService.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"

namespace Halvix {

void CoreService::Initialize() {
  if (initialized_) {
    Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                       Utility::ReflectionUtility::NameOf(typeid(*this)));
    return;
  }
  initialized_ = OnInitialize();
}

void CoreService::Deinitialize() {
  if (!initialized_) {
    Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                       Utility::ReflectionUtility::NameOf(typeid(*this)));
    return;
  }
  OnDeinitialize();
  initialized_ = false;
}

void CoreService::StartService(std::function<void(bool)> done) {
  Initialize();
  // A service that was already started reports true here, since Initialize only warned and left
  // the flag set.
  if (done) done(initialized_);
}

void CoreService::StopService(std::function<void()> done) {
  Deinitialize();
  if (done) done();
}

}  // namespace Halvix
