/*
 * Connects three named Java callbacks to member functions of the remote-configuration service,
 * through one helper that builds each handler from a weak service pointer and a method pointer.
 */
#include "kit/plinth/AndroidFirebaseRemoteConfigNativeProxy.h"

#include "kit/halvix/core/ThreadUtility.h"
#include "kit/plinth/AndroidFirebaseRemoteConfigService.h"

namespace Halvix::Firebase::Android {

namespace {
using Service = AndroidFirebaseRemoteConfigService;

gm::android::JavaProxy::Handler Forward(std::weak_ptr<Service> service, void (Service::*method)()) {
  return [service, method](const gm::android::JavaArgs&) {
    // The lock is taken inside the posted task, so a service that ends while the task waits is
    // skipped, and a locked one lives through the call.
    Utility::ThreadUtility::ExecuteOnMainThread([service, method] {
      if (auto s = service.lock()) (s.get()->*method)();
    });
  };
}
}  // namespace

AndroidFirebaseRemoteConfigNativeProxy::AndroidFirebaseRemoteConfigNativeProxy(std::weak_ptr<Service> service)
    : JavaProxy(InterfaceName), service_(std::move(service)) {
  On("InitializeSucceeded", Forward(service_, &Service::OnFirebaseRemoteConfigInitializedSuccessful));
  On("FetchSucceeded", Forward(service_, &Service::OnFetchSucceeded));
  On("FetchFailed", Forward(service_, &Service::OnFetchFailed));
}

}  // namespace Halvix::Firebase::Android
