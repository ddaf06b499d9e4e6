/*
 * Answers two Java calls by checking their arguments and driving PrivacyPopupDialog on the main
 * thread. The configure call only stores a flag that the next Show reads; it is atomic because the
 * calls may come from other threads. Closing travels back through Closed, which hands the message
 * to the natives' thread.
 */
#include "platform/android/natives/PrivacyPopupNative.h"

#include <atomic>

#include "platform/android/JavaClass.h"
#include "platform/android/NativeMessages.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/android/natives/PrivacyPopupDialog.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/StaticRegistry.h"

namespace gm::android {

namespace {
std::atomic<bool> pauseGame{true};
const bool registered = StaticRegistry::Register([] { pauseGame = true; });

void Closed() {
  // The run number is taken now and compared on the natives' thread, so a message left over from
  // an earlier run is dropped.
  const uint64_t run = NativeTimers::Run();
  NativeThread::Post([run] {
    if (run == NativeTimers::Run())
      NativeMessages::Send(PrivacyPopupNative::ReceiverName, PrivacyPopupNative::ClosedMessage, "");
  });
}

void Show(const PrivacyPopupDialog::Texts& texts) {
  if (PrivacyPopupDialog::Current()) {
    // The device keeps the dialog that is up; a second request does not stack another one.
    return;
  }
  PrivacyPopupDialog* dialog = PrivacyPopupDialog::Open(texts, pauseGame.load(), Closed);
  const auto& consent = NativeSettings::Current().consent;
  if (consent.answer == NativeSettings::ConsentAnswer::Accept) {
    // The reference comes back null if the dialog went away before the delay ended, and the timer
    // then does nothing.
    Ref<PrivacyPopupDialog> ref(dialog);
    NativeTimers::After(consent.afterSeconds, [ref] {
      if (PrivacyPopupDialog* d = ref.Get()) d->Acknowledge();
    });
  }
}
}  // namespace

void PrivacyPopupNative::Register() {
  (void)registered;
  JavaClass::Define(ClassName, "ConfigureTosAndPrivacyPolicyPopup", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<bool>(args, why)) return JavaResult::Fail(why);
    pauseGame = std::get<bool>(args[0]);
    return JavaResult::Ok();
  });
  JavaClass::Define(ClassName, "ShowTosAndPrivacyPolicyPopup", [](const JavaArgs& args) {
    std::string why;
    using S = std::string;
    if (!JavaArgsMatch<S, S, S, S, S, S, S, S>(args, why)) return JavaResult::Fail(why);
    // Reads by index and type without a test of its own, so it relies on JavaArgsMatch having
    // accepted all eight strings.
    auto s = [&](size_t i) { return std::get<S>(args[i]); };
    PrivacyPopupDialog::Texts texts{s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7)};
    if (MainThreadQueue::IsMainThread())
      Show(texts);
    else
      MainThreadQueue::Engine().Post([texts] { Show(texts); });
    return JavaResult::Ok();
  });
}

}  // namespace gm::android
