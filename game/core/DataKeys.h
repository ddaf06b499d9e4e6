#pragma once

namespace Gearmend {

// The fixed preference keys of the game. Keys built from a record's name or index live with their records.
struct DataKeys {
  static constexpr const char* Exp = "exp";
  static constexpr const char* Coins = "coins";
  static constexpr const char* ObjectId = "object_id";
  static constexpr const char* GameCount = "game_count";
  static constexpr const char* ToolCount = "tool_count";
  static constexpr const char* LastReward = "last_reward";
  static constexpr const char* WheelId = "wheel_id";
  static constexpr const char* FreeTry = "free_try";
  static constexpr const char* DrillUnlocked = "drill_unlocked";
  static constexpr const char* DynamometerUnlocked = "dynamometer_unlocked";
  static constexpr const char* Polishing = "polishing";
  static constexpr const char* Painting = "painting";
  static constexpr const char* Earnings = "earnings";
  static constexpr const char* RateDone = "rate_done";
  static constexpr const char* VibrationsEnabled = "vibrations_enabled";
  // Not a key: the identifier of the local-notification channel.
  static constexpr const char* AndroidNotificationChannelID = "gearmend_notifications";
  static constexpr const char* NotificationConsentAccepted = "notification_consent_accepted";
  static constexpr const char* NotificationConsentHandled = "notification_consent_handled";
  static constexpr const char* NotificationSystemConsentAccepted = "notification_system_consent_accepted";
};

}  // namespace Gearmend
