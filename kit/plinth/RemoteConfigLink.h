#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/Event.h"

namespace Tarnwick {

// The facade's hold on the kit's remote-configuration service.
class RemoteConfigLink {
 public:
  using Values = std::map<std::string, std::string>;
  virtual ~RemoteConfigLink() = default;
  virtual bool IsRemoteConfigInitialized() const = 0;
  // True once a fetch brought at least one key.
  virtual bool IsRemoteConfigLoaded() const = 0;
  virtual const Values& RemoteConfig() const = 0;
  virtual void FetchRemoteConfig() = 0;
  gm::Event<> FirebaseRemoteConfigInitializedSuccessful;
  gm::Event<const Values&> RemoteConfigLoadingSucceeded;
  gm::Event<> RemoteConfigLoadingFailed;

  static std::shared_ptr<RemoteConfigLink> Get();
  static void Set(std::shared_ptr<RemoteConfigLink> link);
};

}  // namespace Tarnwick
