#pragma once
#include <optional>
#include <string>

#include "kit/plinth/AdType.h"
#include "platform/core/Component.h"

namespace Tarnwick {

// The kit's ad analytics (a child of the facade): display, fill and failure of ads (banners are not
// reported), and the once-only "no_tablet" event.
class AnalyticsTracker : public gm::Component {
 public:
  static constexpr double TabletDiagonalInches = 7.0;
  static constexpr const char* NoInternet = "No internet connection";

  void TrackDisplay(AdType adType, const std::string& placement);
  void TrackFill(AdType adType);
  // One frame later the network is probed (the settings' "servers.connectivity_probe"); offline, only the
  // console warning NoInternet is written, otherwise "ad_fail" goes.
  void TrackAdFail(AdType adType, const std::string& placement);
  void TrackNoTablet();
  static bool IsLimitedAdTracking() { return false; }

  // The screen diagonal from the pixel size and the pixel densities is at least 7 inches. A density of 0 or
  // less cannot be read: such a display is no tablet.
  static bool IsTablet(int widthPixels, int heightPixels, double xdpi, double ydpi);
  // From the display-metrics native; false when the metrics cannot be read.
  static bool DeviceIsTablet();

 private:
  gm::Routine ProbeAndReport(AdType adType, std::string placement);
};

}  // namespace Tarnwick
