#include "kit/plinth/AnalyticsTracker.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/IFirebaseService.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/core/Console.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

namespace Tarnwick {

namespace {
using Halvix::Firebase::AnalyticsParameters;
using Halvix::Firebase::IFirebaseService;

void Log(const std::string& event, const AnalyticsParameters& parameters) {
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>()) analytics->LogEvent(event, parameters);
}
}  // namespace

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
  if (adType == AdType::banner) return;
  Log("ad", {{"ad_type", std::string(ToString(adType))}, {"ad_location", placement}});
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

gm::Routine AnalyticsTracker::ProbeAndReport(AdType adType, std::string placement) {
  co_await gm::NextFrame();
  // 0 while the probe runs, 1 online, 2 offline; written by the network thread, polled here.
  auto answer = std::make_shared<std::atomic<int>>(0);
  if (auto url = gm::Settings::ServerUrl("connectivity_probe")) {
    gm::HttpRequest request;
    request.url = *url;
    request.connectTimeout = std::chrono::seconds(5);
    request.totalTimeout = std::chrono::seconds(10);
    request.maxBodyInMemory = 64 * 1024;
    gm::HttpClient::Shared().Start(std::move(request),
                                   [answer](gm::HttpResponse& r) { answer->store(r.ok() ? 1 : 2); });
  } else {
    answer->store(2);  // no probe can be reached: the device counts as offline
  }
  auto answered = [answer] { return answer->load() != 0; };
  co_await gm::WaitUntil(answered);
  if (answer->load() != 1) {
    gm::Console::Warning(NoInternet);
    co_return;
  }
  Log("ad_fail", {{"ad_type", std::string(ToString(adType))}, {"ad_location", placement}});
}

bool AnalyticsTracker::IsTablet(int widthPixels, int heightPixels, double xdpi, double ydpi) {
  if (!(xdpi > 0) || !(ydpi > 0) || widthPixels <= 0 || heightPixels <= 0) return false;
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
  if (DeviceIsTablet()) return;
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>()) analytics->LogEventOnce("no_tablet");
}

}  // namespace Tarnwick
