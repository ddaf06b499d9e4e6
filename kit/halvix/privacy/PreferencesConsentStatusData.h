#pragma once
#include "kit/halvix/privacy/IConsentStatusData.h"

namespace Halvix::Privacy {

// Statuses as integers (0 Unknown, 1 Granted, 2 Denied) in the preference store, under
// "consent_status_<type>". The store commits every write, so a save has nothing left to do.
class PreferencesConsentStatusData : public IConsentStatusData {
 public:
  gm::Task<void> WaitForInitialization() override { return gm::Task<void>::Completed(); }
  // A stored value outside 0 to 2 reads as Unknown, so the type is asked again.
  ConsentStatus GetConsentStatus(ConsentType consentType) override;
  void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
  gm::Task<bool> SaveConsentStatuses() override { return gm::Task<bool>::FromResult(true); }
};

}  // namespace Halvix::Privacy
