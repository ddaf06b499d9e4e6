/*
 * Asks for the advertising-identifier consent unless a remote switch forbids it, then records that
 * the question was put. Initialize reads the switch, and the coroutine Ask does the waiting.
 */
#include "kit/plinth/IDFAController.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/privacy/IConsentService.h"
#include "kit/plinth/FirebaseConfigHelper.h"
#include "kit/plinth/FirebaseRemoteConfig.h"
#include "kit/plinth/RemoteParameters.h"
#include "platform/core/Console.h"
#include "platform/prefs/PreferenceStore.h"

namespace Tarnwick {

using Halvix::Privacy::ConsentType;
using Halvix::Privacy::IConsentService;

gm::Task<void> IDFAController::Initialize() {
  const bool disabled = FirebaseConfigHelper::ParseBool(
      FirebaseRemoteConfig::GetValueForKey(RemoteParameters::IdfaDisabled), false);
  if (disabled) return {};
  return Ask(gm::Ref<IDFAController>(this));
}

gm::Task<void> IDFAController::Ask(gm::Ref<IDFAController> self) {
  auto consent = Halvix::Core::GetService<IConsentService>();
  if (!consent) {
    gm::Console::Error("Exception on IDFA)");
    co_return;
  }
  gm::Task<Halvix::Privacy::ConsentViewResult> asked =
      consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
  co_await asked;
  // The component may be destroyed while the question is open, hence the static coroutine and the
  // checked Ref; the preference below is stored either way, whatever the answer.
  if (IDFAController* c = self.Get()) c->shown_ = true;
  gm::PreferenceStore::Instance().SetString(SHOWED_SAVE_KEY, "True");
  consent->GetConsentStatus(ConsentType::AdvertisingIdentifier);
}

}  // namespace Tarnwick
