#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Tarnwick {

// Install attribution (a child of the facade): starts the attribution SDK with the developer key, waits up
// to ConversionTimeoutSeconds of real time for the install's conversion data, turns it into the analytics
// user properties "ad_network" and "campaign" (and "PLINTH_ad_source"), and sends the kit's additional data.
// The SDK's callbacks come from its own thread and are moved to the main thread before they touch anything.
class AppsFlyerProvider : public gm::Component {
 public:
  using Data = std::map<std::string, std::string>;
  static constexpr double ConversionTimeoutSeconds = 10.0;
  static constexpr const char* AdSourceKey = "PLINTH_ad_source";
  static constexpr size_t MaxConversionDataBytes = 64 * 1024;

  // appId is not used on this platform; neither value is ever written to the log.
  void Initialize(const std::string& appId, const std::string& devKey);
  void AttributeAndOpenStore(const std::string& appId, const std::string& campaign, const Data& parameters);

  bool HasConversionData() const { return hasConversionData_; }
  const std::optional<Data>& ConversionData() const { return conversionData_; }
  gm::Event<> ReceivedConversionData;

  // The SDK's callbacks, on the main thread.
  void onConversionDataSuccess(const std::string& conversionData);
  void onConversionDataFail(const std::string& error);

  // A JSON object of the conversion data, each value in its text form (texts as they are, null as "");
  // nothing when the text is not one (or is larger than MaxConversionDataBytes).
  static std::optional<Data> ParseConversionData(std::string_view text, std::string& error);
  // The additional data for the attribution SDK.
  static Data AdditionalData();

 private:
  gm::Routine ConversionTimeout();
  void SendAdditionalData();

  bool hasConversionData_ = false;
  std::optional<Data> conversionData_;
};

}  // namespace Tarnwick
