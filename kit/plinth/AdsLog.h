#pragma once
#include <string>

#include "platform/json/Json.h"

namespace Tarnwick {

// What the run's ads did, for the app's report: video requests and outcomes per placement, interstitials
// with their times, impressions with revenue. Main thread only; cleared with every engine run.
class AdsLog {
 public:
  static void VideoRequested(const std::string& placement);
  static void VideoShown(const std::string& placement);
  // outcome: "success", "cancel", "fail" or "timeout".
  static void VideoOutcome(const std::string& placement, const std::string& outcome);
  static void InterstitialShown(const std::string& placement, double seconds);
  // A message the bridge showed the player ("SORRY" and its text).
  static void PopUp(const std::string& title, const std::string& message);
  static void Impression(const std::string& adUnit, const std::string& network, double revenue);
  // {"videos": {placement: {requests, shows, success, cancel, fail, timeout}}, "interstitials": [...],
  //  "impressions": {"count", "revenue", "by_unit"}, "pop_ups": [...], "banner": {"wanted", "on_screen",
  //  "shown"}, "initialized"}
  static gm::Json Report();
};

}  // namespace Tarnwick
