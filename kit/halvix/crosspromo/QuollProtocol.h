#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/crosspromo/AdUnit.h"
#include "kit/halvix/crosspromo/WaterfallEntry.h"

namespace Halvix::CrossPromo {

// The Quoll ad server's wire protocol: JSON bodies POSTed to the service URL with the path replaced.
class QuollProtocol {
 public:
  static constexpr const char* QueuePath = "api/queue";
  static constexpr const char* EventPath = "api/event";
  static constexpr const char* DefaultIdfa = "00000000-0000-0000-0000-000000000000";

  // One element of an answer's queue; fields the server left out (or sent with another JSON type) are empty.
  struct Element {
    std::string appId, appStoreProductPageId, alternativeClickUrl, appName, clickUrl, impressionUrl, appType;
    std::map<std::string, std::string> assets;
  };
  struct QueueResponse {
    std::string app;
    bool hasAdUnits = false;
    // Keyed "banner", "video", "interstitial", "rewarded"; only the keys the answer had.
    std::map<std::string, std::vector<Element>> adUnits;
  };
  struct Event {
    std::string trackingIdfa, appId, placementName, promotedAppName, promotedAppId, promotedAppType, url,
        asset;
  };

  // "banner", "video", "interstitial", "rewarded": the unit's key in requests and answers.
  static std::string_view UnitKey(AdUnit unit);
  // "default" for the video square, else the unit's key.
  static std::string_view PlacementName(AdUnit unit);

  // The vendor identifier is always sent as JSON null on this platform.
  static std::string QueueRequestBody(const std::string& idfa, const std::string& appId,
                                      const std::string& region, const std::string& language,
                                      const std::vector<AdUnit>& units);
  static std::string EventBody(const Event& event);

  // Nothing when the text is not a JSON object (error says why). Queue entries that are not objects, or that
  // name no promoted game, are left out (skipped counts them).
  static std::optional<QueueResponse> ParseQueueResponse(std::string_view body, std::string* error = nullptr,
                                                         int* skipped = nullptr);
  // A queue's elements as waterfall entries of the unit, in order, all for the "default" placement. Banners
  // take the large-screen creative when the supported banner width is above 700.
  static std::vector<WaterfallEntry> ToEntries(AdUnit unit, const std::vector<Element>& elements,
                                               const std::string& bannerHtmlContainer, int bannerWidth);

  // text with every occurrence of the advertising identifier replaced (the all-zero one is no secret), so a
  // logged body never carries it.
  static std::string MaskIdentifier(std::string text, const std::string& idfa);
};

}  // namespace Halvix::CrossPromo
