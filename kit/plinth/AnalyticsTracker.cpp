/*
 * Turns ad callbacks into analytics events and leaves out banners at each entry point. Display and
 * fill are logged at once, while a failure first passes through a routine and a connectivity
 * check, so being offline isn't counted as an ad failure. The tablet check reads the display
 * metrics and feeds a separate once-only event.
 */
#include "kit/plinth/AnalyticsTracker.h"

#include <cmath>
#include <memory>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/ConnectivityProbe.h"
#include "kit/plinth/IFirebaseService.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/core/Console.h"

namespace Tarnwick {

namespace {
using Halvix::Firebase::AnalyticsParameters;
using Halvix::Firebase::IFirebaseService;

// Without a registered analytics service the event is dropped, not queued.
void Log(const std::string& event, const AnalyticsParameters& parameters) {
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>()) analytics->LogEvent(event, parameters);
}
}  // namespace

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
  if (adType == AdType::banner) return;
  Log("ad", {{"ad_type", std::string(ToString(adType))}, {"ad_location", placement}});
  // A rewarded ad therefore sends two events, "ad" and "ad_video".
  if (adType == AdType::rewarded) Log("ad_video", {{"ad_location", placement}});
}

void AnalyticsTracker::TrackFill(AdType adType) {
  if (adType == AdType::banner) return;
  Log("ad_fill", {{"ad_type", std::string(ToString(adType))}});
}

void AnalyticsTracker::TrackAdFail(AdType adType, const std::string& placement) {
  if (adType == AdType::banner) return;
  StartRoutine(ProbeAndReport(adType, placement));
}

// The placement is taken by value because the routine resumes a frame later, when the caller's
// string may be gone.
gm::Routine AnalyticsTracker::ProbeAndReport(AdType adType, std::string placement) {
  co_await gm::NextFrame();
  // The callback captures copies and not this, so it doesn't depend on the component still
  // existing when the probe answers.
  ConnectivityProbe::Check([adType, placement](bool online) {
    if (!online) return gm::Console::Warning(NoInternet);
    Log("ad_fail", {{"ad_type", std::string(ToString(adType))}, {"ad_location", placement}});
  });
}

bool AnalyticsTracker::IsTablet(int widthPixels, int heightPixels, double xdpi, double ydpi) {
  // The negated comparisons also reject a NaN density, which "xdpi <= 0" would let through.
  if (!(xdpi > 0) || !(ydpi > 0) || widthPixels <= 0 || heightPixels <= 0) return false;
  // 1200 x 1920 pixels at 240 dpi is 5 x 8 inches, a diagonal of about 9.4: a tablet. 1080 x 2160
  // at 432 dpi is 2.5 x 5 inches, about 5.6: not one.
  const double w = widthPixels / xdpi, h = heightPixels / ydpi;
  return std::sqrt(w * w + h * h) >= TabletDiagonalInches;
}

bool AnalyticsTracker::DeviceIsTablet() {
  auto metrics = gm::android::JavaClass("gm.android.DisplayMetrics")
                     .CallStatic("current")
                     .As<std::shared_ptr<gm::android::JavaObject>>();
  if (!metrics) return false;
  auto w = (*metrics)->Get("widthPixels").As<int32_t>();
  auto h = (*metrics)->Get("heightPixels").As<int32_t>();
  auto x = (*metrics)->Get("xdpi").As<double>();
  auto y = (*metrics)->Get("ydpi").As<double>();
  if (!w || !h || !x || !y) return false;
  return IsTablet(*w, *h, *x, *y);
}

void AnalyticsTracker::TrackNoTablet() {
  // Unreadable metrics count as no tablet here, so the event is sent for them too.
  if (DeviceIsTablet()) return;
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>()) analytics->LogEventOnce("no_tablet");
}

}  // namespace Tarnwick
