#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/NativeMessages.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"

namespace Halvix::Privacy {

// The scene object the native dialog addresses when it closes ("core_default_pp_tos_view"). When it goes
// away while dialogs still wait on it (the run ends), their waits are cancelled: no answer can come any
// more.
class PrivacyPolicyViewController : public gm::Component, public gm::android::NativeMessageReceiver {
 public:
  gm::Event<> PopupClosed;

  // The native's message; its argument is ignored.
  void NativePopupClosed(const std::string& argument);
  bool OnNativeMessage(std::string_view method, const std::string& argument) override;

  // A wait to cancel if this receiver is destroyed before it completes.
  void Track(gm::TaskCompletionSource<void> wait) { waits_.push_back(std::move(wait)); }

 protected:
  void OnDestroy() override;

 private:
  std::vector<gm::TaskCompletionSource<void>> waits_;
};

}  // namespace Halvix::Privacy
