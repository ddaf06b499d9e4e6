/*
 * Turns the settings into one NativeSettings value, with a default for each key that is absent.
 * FromSettings only builds and returns that value; the shared one behind Current changes when a
 * caller assigns to it or the registered reset runs.
 */
#include "platform/android/NativeSettings.h"

#include "platform/core/StaticRegistry.h"
#include "platform/settings/Settings.h"

namespace gm::android {

namespace {
NativeSettings current;
const bool registered = StaticRegistry::Register([] { current = NativeSettings{}; });
}  // namespace

NativeSettings& NativeSettings::Current() {
  (void)registered;
  return current;
}

NativeSettings NativeSettings::FromSettings() {
  NativeSettings s;
  s.remoteConfig.url = Settings::ServerUrl("remote_config").value_or("");
  s.remoteConfig.file = Settings::Text("remote_config.file", "");
  // The struct's own initial value serves as the default, here and for the other numbers read this
  // way.
  s.remoteConfig.latencySeconds = Settings::Number("remote_config.latency_s", s.remoteConfig.latencySeconds);
  s.remoteConfig.fail = Settings::Bool("remote_config.fail", false);
  s.remoteConfig.noNetwork = Settings::Bool("remote_config.no_network", false);
  const std::string answer = Settings::Text("consent.answer", "");
  // Any other text, a misspelled answer included, means Wait.
  s.consent.answer = answer == "accept"  ? ConsentAnswer::Accept
                     : answer == "never" ? ConsentAnswer::Never
                                         : ConsentAnswer::Wait;
  s.consent.afterSeconds = Settings::Number("consent.after_s", s.consent.afterSeconds);
  s.advertisingId.limitTracking = Settings::Bool("advertising_id.limit_tracking", false);
  s.advertisingId.answer = Settings::Bool("advertising_id.answer", true);
  // Only the default for both axes: a tablet with display.xdpi set to 200 gets 200 by 160.
  const double dpi = Settings::Bool("tablet", false) ? 160 : 420;
  s.display.xdpi = Settings::Number("display.xdpi", dpi);
  s.display.ydpi = Settings::Number("display.ydpi", dpi);
  s.locale = Settings::Text("locale", "");
  // Entries that are not strings are skipped, and a value that is not an array leaves the list
  // empty.
  if (const Json* apps = Settings::Find("installed_apps"); apps && apps->is_array())
    for (const auto& id : *apps)
      if (id.is_string()) s.installedApps.push_back(id.get<std::string>());
  auto& w = s.webViews;
  w.showFailureRate = Settings::Number("web_views.show_failure_rate", w.showFailureRate);
  w.adSeconds = Settings::Number("web_views.ad_seconds", w.adSeconds);
  w.click = Settings::Bool("web_views.click", w.click);
  w.earlyCloseRate = Settings::Number("web_views.early_close_rate", w.earlyCloseRate);
  // Written only when the key is present, so an absent key keeps the initial value apart from an
  // explicit true (1) or false (0).
  if (Settings::Find("web_views.auto_close"))
    w.autoClose = Settings::Bool("web_views.auto_close", false) ? 1 : 0;
  return s;
}

}  // namespace gm::android
