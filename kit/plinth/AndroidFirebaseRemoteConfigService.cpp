/*
 * Fetches remote values through a Java client and keeps them in a C++ dictionary. Initialization
 * attaches the listener and starts the client. With a client present, FetchRemoteConfig() only
 * asks for a fetch, and the outcome comes back later through the proxy as OnFetchSucceeded() or
 * OnFetchFailed(). A success rebuilds the dictionary before its event is raised, so listeners read
 * the new values.
 */
#include "kit/plinth/AndroidFirebaseRemoteConfigService.h"

#include "kit/halvix/core/Log.h"
#include "kit/plinth/AndroidFirebaseRemoteConfigNativeProxy.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"

namespace Halvix::Firebase::Android {

namespace {
constexpr const char* kName = "AndroidFirebaseRemoteConfigService";
void Step(const char* step) {
  Log::InfoFormat("{0} {1}.", kName, step);
}
}  // namespace

AndroidFirebaseRemoteConfigService::~AndroidFirebaseRemoteConfigService() = default;

bool AndroidFirebaseRemoteConfigService::OnInitialize() {
  auto wrapper = gm::android::JavaClass(WrapperClass)
                     .CallStatic("getInstance")
                     .As<std::shared_ptr<gm::android::JavaObject>>();
  if (!wrapper) {
    // The bridge has logged why; the kit goes on without remote values (every reader keeps its default).
    Log::ErrorFormat("{0} {1}: the remote-configuration client is not available.", kName, "Initialize");
    return true;
  }
  remoteConfigJava_ = *wrapper;
  // weak_from_this() gives a usable pointer only when a shared_ptr owns the service; otherwise the
  // callbacks would be dropped.
  auto proxy = std::make_shared<AndroidFirebaseRemoteConfigNativeProxy>(weak_from_this());
  // The listener is set before "initialize" so that it is in place when the client reports back.
  remoteConfigJava_->Call("setRemoteConfigListener",
                          {std::static_pointer_cast<gm::android::JavaProxy>(proxy)});
  remoteConfigJava_->Call("initialize", {MinimumFetchInterval});
  return true;
}

void AndroidFirebaseRemoteConfigService::OnDeinitialize() {
  initialized_ = false;
  remoteConfigJava_.reset();
}

void AndroidFirebaseRemoteConfigService::FetchRemoteConfig() {
  Step("FetchRemoteConfig");
  if (remoteConfigJava_) {
    remoteConfigJava_->Call("fetch");
  } else {
    // No client: the fetch fails at once, so waiting readers go on with their defaults.
    Step("OnFirebaseRemoteConfigFetchFailed");
    RemoteConfigLoadingFailed.Raise();
  }
}

void AndroidFirebaseRemoteConfigService::OnFirebaseRemoteConfigInitializedSuccessful() {
  Step("OnFirebaseRemoteConfigInitializedSuccessful");
  initialized_ = true;
  FirebaseRemoteConfigInitializedSuccessful.Raise();
}

void AndroidFirebaseRemoteConfigService::OnFetchSucceeded() {
  Step("OnFetchSucceeded");
  GetRemoteConfigData();
  Step("OnFirebaseRemoteConfigFetchedSuccessful");
  RemoteConfigLoadingSucceeded.Raise(remoteConfig_);
}

void AndroidFirebaseRemoteConfigService::GetRemoteConfigData() {
  Step("GetRemoteConfigData");
  // Clearing first drops keys that the client no longer lists. A missing client or list therefore
  // leaves the dictionary empty, and IsRemoteConfigLoaded() answers false.
  remoteConfig_.clear();
  if (!remoteConfigJava_) return;
  auto list = remoteConfigJava_->Call("getConfigEntries").As<std::shared_ptr<gm::android::JavaObject>>();
  if (!list) return;
  // A failed size call counts as 0 entries, so the loop is skipped.
  const int32_t size = (*list)->Call("size").As<int32_t>().value_or(0);
  for (int32_t i = 0; i < size; ++i) {
    auto entry = (*list)->Call("get", {i}).As<std::shared_ptr<gm::android::JavaObject>>();
    if (!entry) continue;
    auto key = (*entry)->Get("key").As<std::string>();
    auto value = (*entry)->Get("value").As<std::string>();
    // An entry lacking either text is left out; with a repeated key the last entry wins.
    if (key && value) remoteConfig_[*key] = *value;
  }
}

void AndroidFirebaseRemoteConfigService::OnFetchFailed() {
  Step("OnFetchFailed");
  Step("OnFirebaseRemoteConfigFetchFailed");
  RemoteConfigLoadingFailed.Raise();
}

}  // namespace Halvix::Firebase::Android
