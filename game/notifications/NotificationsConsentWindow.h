#pragma once
#include "game/screens/AlphaAnim.h"

namespace Gearmend {

// Asks the player whether the game may send reminders; its two buttons answer.
class NotificationsConsentWindow : public AlphaAnim {
 public:
  void Show();
  void Hide();
  // The buttons: the answer goes to the controller, then the window closes.
  void SetConsent(bool accept);
};

}  // namespace Gearmend
