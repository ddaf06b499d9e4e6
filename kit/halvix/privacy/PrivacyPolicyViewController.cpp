/*
 * Turns the native close message into the PopupClosed event and cancels the tracked waits on
 * destruction.
 */
#include "kit/halvix/privacy/PrivacyPolicyViewController.h"

namespace Halvix::Privacy {

void PrivacyPolicyViewController::NativePopupClosed(const std::string&) {
  PopupClosed.Raise();
}

bool PrivacyPolicyViewController::OnNativeMessage(std::string_view method, const std::string& argument) {
  if (method != "NativePopupClosed") return false;
  NativePopupClosed(argument);
  return true;
}

void PrivacyPolicyViewController::OnDestroy() {
  // Moved out first, so code run by a cancellation cannot change the list being walked.
  auto waits = std::move(waits_);
  for (auto& w : waits) w.SetCanceled();
}

}  // namespace Halvix::Privacy
