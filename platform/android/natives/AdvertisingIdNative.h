#pragma once
#include <string>

namespace gm::android {

// The desktop advertising-identifier library, "com.halvix.gaid.GoogleAdvertisingId":
//   static fetchAdvertisingIdInfo(proxy)  answers AdvertisingIdInfoReceived(boolean isLimitAdTrackingEnabled,
//                                         String id, String errorMessage) from the natives' thread after
//                                         AnswerSeconds of unscaled time, or never (settings)
// The identifier is a random one made on first use and kept in the persistent folder, so it stays the same
// for the install; the tracking limit comes from the settings. When it cannot be kept the answer carries an
// error message and no identifier.
class AdvertisingIdNative {
 public:
  static constexpr const char* ClassName = "com.halvix.gaid.GoogleAdvertisingId";
  static constexpr const char* FileName = "advertising_id";
  static constexpr double AnswerSeconds = 0.1;

  static void Register();
  // The install's identifier, made when missing or unreadable; empty with why when it cannot be stored.
  static std::string ReadOrCreate(std::string& why);
  static bool IsWellFormed(const std::string& id);
};

}  // namespace gm::android
