#pragma once

namespace gm::android {

class WebViewScreen;

// The desktop web-view plugin of the cross-promotion ads, three classes of static methods (strings unless
// stated):
//   com.tarnwick.crosspromotion.WebViewBanner        SetAdEventListener(listener), ShowBanner(id, hostPath,
//                                                     displayContent), HideBanner(), UnloadBanner()
//   com.tarnwick.crosspromotion.WebViewInterstitial  SetAdEventListener(listener), ShowInterstitial(...)
//   com.tarnwick.crosspromotion.WebViewRewarded      SetAdEventListener(listener), ShowRewarded(...)
// A page is the local host page (its <title> names the promoted game) with the creative of the display
// content's "$asset_path_0$"; it is drawn by WebViewScreen. Events reach the listener that was set when the
// page was shown, as OnAdEventReceived(id, event, data), always from the natives' thread:
//   "shown" "true"/"false" (false: the page cannot be read, another full-screen page is up, or the settings'
//   failure rate), "click", "hidden" (rewarded: "true" when the page was open for the reward's duration),
//   banners also "override" (for the banner a new one replaced) and "unloaded".
// Headless (or with web_views.auto_close) a page acts by the settings: clicked once when web_views.click,
// closed after web_views.ad_seconds (rewarded pages early, without reward, at web_views.early_close_rate).
class WebViewNative {
 public:
  static constexpr const char* BannerClass = "com.tarnwick.crosspromotion.WebViewBanner";
  static constexpr const char* InterstitialClass = "com.tarnwick.crosspromotion.WebViewInterstitial";
  static constexpr const char* RewardedClass = "com.tarnwick.crosspromotion.WebViewRewarded";
  static constexpr const char* ListenerInterface = "com.tarnwick.crosspromotion.WebViewAdEventListener";
  static constexpr const char* EventMethod = "OnAdEventReceived";
  static constexpr double ClickAfterSeconds = 0.5;

  static void Register();
  // The page on screen of that kind (0 banner, 1 interstitial, 2 rewarded), or null (main thread).
  static WebViewScreen* Current(int kind);
};

}  // namespace gm::android
