#pragma once
#include <map>
#include <string>

#include "platform/core/Event.h"

namespace Halvix::Firebase {

// The remote key/value configuration: the last fetched values, readiness of the client and the fetch's
// outcome. Events are raised on the main thread.
class IFirebaseRemoteConfigService {
 public:
  using Values = std::map<std::string, std::string>;
  virtual ~IFirebaseRemoteConfigService() = default;

  gm::Event<> FirebaseRemoteConfigInitializedSuccessful;
  gm::Event<const Values&> RemoteConfigLoadingSucceeded;
  gm::Event<> RemoteConfigLoadingFailed;

  // The client reported that it is ready.
  virtual bool IsRemoteConfigInitialized() const = 0;
  // The dictionary holds at least one entry.
  virtual bool IsRemoteConfigLoaded() const = 0;
  // Refilled in place by every successful fetch; kept by a failed one.
  virtual const Values& RemoteConfig() const = 0;
  virtual void FetchRemoteConfig() = 0;
};

}  // namespace Halvix::Firebase
