#pragma once

namespace gm::android {

// The desktop privacy dialog library, "com.tarnwick.privacy.PrivacyPopup":
//   static ConfigureTosAndPrivacyPolicyPopup(boolean pauseGame)
//   static ShowTosAndPrivacyPolicyPopup(String title, String description, String termsButton,
//       String privacyButton, String acknowledgeButton, String termsUrl, String privacyUrl, String
//       cancelMessage)
// shows PrivacyPopupDialog; when it closes, the message NativePopupClosed("") goes to the scene object named
// ReceiverName, sent from the natives' thread. The settings may answer it: accept after a delay of unscaled
// time, or never (it then waits, as it does without settings, for a press on acknowledge).
class PrivacyPopupNative {
 public:
  static constexpr const char* ClassName = "com.tarnwick.privacy.PrivacyPopup";
  static constexpr const char* ReceiverName = "core_default_pp_tos_view";
  static constexpr const char* ClosedMessage = "NativePopupClosed";

  static void Register();
};

}  // namespace gm::android
