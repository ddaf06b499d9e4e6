#pragma once
#include "kit/halvix/privacy/ConsentStatus.h"
#include "kit/halvix/privacy/ConsentType.h"
#include "kit/halvix/privacy/ConsentViewResult.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"

namespace Halvix::Privacy {

// The player's consents: read, set, asked through the configured views, announced on every change (main
// thread, a single type with its new status).
class IConsentService {
 public:
  virtual ~IConsentService() = default;

  gm::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

  // A single type's status; a mask gives Unknown with a warning.
  virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
  // Writes the status of every type in the mask; raises nothing and saves at the next save.
  virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;
  virtual gm::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) = 0;
  virtual gm::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace Halvix::Privacy
