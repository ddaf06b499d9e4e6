/*
 * Names the remote keys as compile-time strings, so a misspelt constant fails to compile, while a
 * changed string only leads to a different key being looked up.
 */
#pragma once

namespace Tarnwick {

// The game's remote-configuration keys.
struct RemoteParameters {
  // RemoteConfigLink::Values is a std::map of strings, so lookup is case-sensitive: keep the upper
  // case here and the lower case of the daily-cars key.
  static constexpr const char* CrashTest = "CRASH_TEST";
  static constexpr const char* InterstitialInterval = "AD_INTERSTITIAL_INTERVAL";
  static constexpr const char* InterstitialBetween = "AD_INTERSTITIAL_BETWEEN";
  static constexpr const char* InterstitialRimsShop = "AD_INTERSTITIAL_RIMS_SHOP";
  static constexpr const char* VideoToInterstitialInterval = "AD_VID_TO_INT_INTERVAL";
  static constexpr const char* InterstitialEnabled = "AD_INTERSTITIAL_ENABLED";
  static constexpr const char* VideoEnabled = "AD_VIDEO_ENABLED";
  static constexpr const char* StoreVersion = "STORE_VERSION";
  static constexpr const char* RatingUrl = "RATING_URL";
  static constexpr const char* RatingEnabled = "RATING_ENABLED";
  static constexpr const char* IdfaDisabled = "IDFA_DISABLED";
  // Minutes a daily car counts down before it is ready.
  static constexpr const char* DailyCarsUnlockTime = "daily_cars_unlock_time_in_minutes";
};

}  // namespace Tarnwick
