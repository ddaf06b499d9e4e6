/*
 * Reads and writes each status as one integer in the preference store, under a key built from the
 * consent type.
 */
#include "kit/halvix/privacy/PreferencesConsentStatusData.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/privacy/ConsentStatusDataUtility.h"
#include "platform/prefs/PreferenceStore.h"

namespace Halvix::Privacy {

ConsentStatus PreferencesConsentStatusData::GetConsentStatus(ConsentType consentType) {
  const std::string key = ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType);
  const int stored = gm::PreferenceStore::Instance().GetInt(key, 0);
  // Only logs: a stored 7 is reported here and turned into Unknown by the conversion below, while
  // 2 passes silently as Denied.
  if (stored < 0 || stored > 2)
    Log::WarningFormat("{0} stored '{1}' = {2} is not a consent status; read as Unknown.",
                       "PreferencesConsentStatusData", key, stored);
  return ConsentStatusFromInt(stored);
}

void PreferencesConsentStatusData::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
  gm::PreferenceStore::Instance().SetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType),
                                         static_cast<int>(consentStatus));
}

}  // namespace Halvix::Privacy
