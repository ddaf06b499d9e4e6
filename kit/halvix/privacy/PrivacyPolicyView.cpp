/*
 * Shows the native privacy dialog and turns its closing into granted consents. Show starts the
 * coroutine Run, which gets a named scene object to receive the native's close message, subscribes
 * to its event, gathers addresses and texts, and only then opens the dialog, so a close cannot
 * come before there is a listener. Run then waits on a completion source shared by the view, the
 * receiver and the event handler.
 */
#include "kit/halvix/privacy/PrivacyPolicyView.h"

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/IApplicationMetadataService.h"
#include "kit/halvix/core/ILocalizationService.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/NativeProxyUtility.h"
#include "kit/halvix/privacy/PrivacyPolicyViewConfigNode.h"
#include "kit/halvix/privacy/PrivacyPolicyViewController.h"
#include "platform/android/JavaClass.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Halvix::Privacy {

namespace {
using Utility::NativeProxyUtility;

// Deferred, so the receiver that is raising the event is not destroyed under it.
void RemoveReceiver() {
  if (gm::SceneObject* o = NativeProxyUtility::FindProxy(PrivacyPolicyView::ProxyObjectName))
    gm::SceneObject::Destroy(o);
}
}  // namespace

gm::Task<ConsentViewResult> PrivacyPolicyView::Show(std::vector<ConsentState> states) {
  // Run takes a shared owner of the view, so the view must already be held by a shared_ptr and
  // stays alive until the coroutine ends.
  return Run(shared_from_this(), std::move(states));
}

gm::Task<ConsentViewResult> PrivacyPolicyView::Run(std::shared_ptr<PrivacyPolicyView> self,
                                                   std::vector<ConsentState> states) {
  // A second ask on the same view gets an error result while the first keeps waiting.
  if (self->pending_) {
    ConsentViewResult busy(std::string("Can't show multiple consent screens at once"));
    co_return busy;
  }
  self->pending_.emplace();
  gm::TaskCompletionSource<void> closed = *self->pending_;
  auto* receiver = NativeProxyUtility::GetOrAddNativeProxy<PrivacyPolicyViewController>(ProxyObjectName);
  if (!receiver) {
    self->pending_.reset();
    ConsentViewResult error(std::string("Privacy policy popup has no receiver (no engine runs)."));
    co_return error;
  }
  receiver->Track(closed);
  gm::Ref<PrivacyPolicyViewController> receiverRef(receiver);
  // The handler needs its own subscription number, which exists only after Subscribe returns; this
  // shared cell is filled then and read when the event comes.
  auto subscription = std::make_shared<uint64_t>(0);
  *subscription = receiver->PopupClosed.Subscribe(
      [receiverRef, subscription, closed]() mutable {
        // Unsubscribed before completing, so a repeated close message does not reach this handler
        // again.
        if (auto* r = receiverRef.Get()) r->PopupClosed.Unsubscribe(*subscription);
        RemoveReceiver();
        closed.SetResult();
      },
      receiver);

  std::string privacyUrl, termsUrl;
  // Without the metadata service both addresses go to the dialog empty.
  if (auto metadata = Core::GetService<Metadata::IApplicationMetadataService>()) {
    privacyUrl = metadata->GetPrivacyPolicyUrl();
    termsUrl = metadata->GetTermsOfServiceUrl();
  }
  auto node = Config::GetConfigNode<PrivacyPolicyViewConfigNode>();
  const gm::android::JavaClass popup(PopupClass);
  popup.CallStatic("ConfigureTosAndPrivacyPolicyPopup", {node->pauseWhenDisplayingPopup});

  auto localization = Core::GetService<Localization::ILocalizationService>();
  std::string title, content, terms, privacy, acknowledge, cancel;
  // With the flag on but no localization service, the plain texts are used and an error is logged;
  // with the flag off they are used silently.
  if (localization && node->useLocalizationModule) {
    title = localization->GetString(node->popupTitleKey);
    content = localization->GetString(node->popupContentKey);
    terms = localization->GetString(node->termsOfServiceButtonLabelKey);
    privacy = localization->GetString(node->privacyPolicyButtonLabelKey);
    acknowledge = localization->GetString(node->acknowledgeButtonLabelKey);
    cancel = localization->GetString(node->cancelMessageKey);
  } else {
    if (!localization && node->useLocalizationModule)
      Log::Error(
          "There is no Localization module in the project. Check your Privacy Policy View Config Node.");
    title = node->popupTitleText;
    content = node->popupContentText;
    terms = node->termsOfServiceButtonLabelText;
    privacy = node->privacyPolicyButtonLabelText;
    acknowledge = node->acknowledgeButtonLabelText;
    cancel = node->cancelMessageText;
  }
  // Eight strings by position: the terms label and address each come before the privacy ones, and
  // a swap would still compile.
  const auto shown =
      popup.CallStatic("ShowTosAndPrivacyPolicyPopup",
                       {title, content, terms, privacy, acknowledge, termsUrl, privacyUrl, cancel});
  if (!shown.ok) {
    // Nothing will close a dialog that never opened.
    if (auto* r = receiverRef.Get()) r->PopupClosed.Unsubscribe(*subscription);
    RemoveReceiver();
    self->pending_.reset();
    ConsentViewResult error(std::string("Privacy policy popup could not be shown."));
    co_return error;
  }
  gm::Task<void> wait = closed.GetTask();
  co_await wait;
  self->pending_.reset();
  std::vector<ConsentState> granted;
  granted.reserve(states.size());
  // The incoming status is not looked at: Analytics coming in as Denied leaves as Granted.
  for (const ConsentState& s : states) granted.emplace_back(s.Type(), ConsentStatus::Granted);
  ConsentViewResult result(std::move(granted));
  co_return result;
}

}  // namespace Halvix::Privacy
