/*
 * Shows one web ad through a Java plugin and turns the plugin's reports into events and tracking
 * calls. Show passes the ad's identifier and local assets to the plugin; the reports come back
 * through OnExecuted and Click. Tracking goes through services held weakly, so an ad can outlive
 * them.
 */
#include "kit/halvix/crosspromo/WebViewAd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <mutex>
#include <random>
#include <stdexcept>

#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/Log.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"

namespace Halvix::CrossPromo {

WebViewAd::WebViewAd(AdUnit unit, const AdData& element, const std::string& placement,
                     std::weak_ptr<AdServices> services)
    : unit_(unit),
      identifier_(NewGuid()),
      localHostAssetUrl_(element.LocalHostAssetUrl()),
      localContentAssetUrl_(element.LocalContentAssetUrl()),
      services_(std::move(services)) {
  info_.placementIdentifier = placement;
  info_.creationId = element.creationId;
  info_.promotedAppId = element.internalIdentifier;
  info_.promotedAppName = element.name;
  info_.clickTrackingUrl = element.clickUrl;
  info_.impressionTrackingUrl = element.impressionUrl;
  info_.promotedMediaType = element.mediaType;
  info_.appStoreProductPageId = element.appStoreProductPageId;
  info_.alternativeClickUrl = element.alternativeClickUrl;
}

// Builds a random GUID. The lock guards the shared generator, which is not thread-safe.
std::string WebViewAd::NewGuid() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  uint64_t a, b;
  {
    std::lock_guard lock(mutex);
    a = generator();
    b = generator();
  }
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant
  // Puts 4 in the version digit: a low half of 0xABCD becomes 0x4BCD. The variant line above
  // likewise makes the fourth group start with 8, 9, a or b.
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x4000;                 // version 4
  // 32 hex digits, 4 hyphens and the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

// Trims white space and ignores case: " True " gives true, while "1", "yes" and an empty text give
// false.
bool WebViewAd::ParseBool(const std::string& data) {
  size_t begin = 0, end = data.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(data[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(data[end - 1]))) --end;
  std::string word = data.substr(begin, end - begin);
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  return word == "true";
}

std::string WebViewAd::DisplayContent() const {
  return Json::Dump(gm::Json{{"$asset_path_0$", localContentAssetUrl_}});
}

void WebViewAd::Show() {
  if (isDestroyed_) {
    Exceptions::Throw(std::logic_error(
        "This ad is disposed and should no longer be used. Request new ad through the service."));
    // Keeps a destroyed ad from the plugin even if Throw returns.
    return;
  }
  const std::string content = DisplayContent();
  Log::Info(std::string("[CP] Show ") + KindName() + " with id " + identifier_ + ".\nHost asset " +
            localHostAssetUrl_ + "\nContents:" + content);
  gm::android::JavaClass plugin(PluginClass());
  // The listener goes first: a page that reports at once must find it.
  gm::android::JavaResult set = plugin.CallStatic("SetAdEventListener", {gm::android::JavaValue(Listener())});
  // If the listener could not be set, the show call is skipped and that first error is the one
  // reported. Success here only means the call went through; Shown waits for OnExecuted.
  gm::android::JavaResult shown =
      set.ok ? plugin.CallStatic(ShowMethod(), {gm::android::JavaValue(identifier_),
                                                gm::android::JavaValue(localHostAssetUrl_),
                                                gm::android::JavaValue(content)})
             : set;
  if (!shown.ok) {
    // Without the plugin nothing will ever report; the caller hears at once.
    Log::ErrorFormat("[CP] Could not show {0} {1}: {2}", KindName(), identifier_, shown.error);
    ShowFailed.Raise();
  }
}

// A failed show raises ShowFailed and tracks no impression.
void WebViewAd::OnExecuted(bool success) {
  if (!success) {
    ShowFailed.Raise();
    return;
  }
  Impress();
  Shown.Raise();
}

void WebViewAd::Impress() {
  if (impressionTracked_) return;
  // Set before the call, so a repeated report tracks nothing more; if the services are gone, the
  // impression is not made up later.
  impressionTracked_ = true;
  if (auto services = services_.lock(); services && services->executeImpression)
    services->executeImpression(unit_, info_);
}

// Clicked is raised when the click service calls back, or at once when there is none. The callback
// holds the ad weakly, as the ad may be gone by then.
void WebViewAd::Click() {
  std::weak_ptr<WebViewAd> weak = weak_from_this();
  auto raise = [weak] {
    if (auto self = weak.lock()) self->Clicked.Raise();
  };
  try {
    auto services = services_.lock();
    if (services && services->executeClick)
      services->executeClick(unit_, info_, raise);
    else
      raise();
  } catch (const std::exception& e) {
    // Also catches what Clicked handlers throw when they run within this call.
    Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
  }
}

}  // namespace Halvix::CrossPromo
