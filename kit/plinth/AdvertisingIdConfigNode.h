#pragma once
#include <string>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/privacy/ConsentStatus.h"

namespace Halvix::AdvertisingId {

// Key "advertising_id". Its values serve the authoring tool's stand-in for the device and are not read on
// the device (here the settings file stands in for the device instead).
class AdvertisingIdConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "advertising_id";

  bool maskAdvertisingIdConsentValueWhenNotRequired = true;
  Privacy::ConsentStatus editorAdvertisingIdConsentStatus = Privacy::ConsentStatus::Granted;
  std::string editorAdvertisingId;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix::AdvertisingId
