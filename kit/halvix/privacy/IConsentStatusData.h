#pragma once
#include "kit/halvix/privacy/ConsentStatus.h"
#include "kit/halvix/privacy/ConsentType.h"
#include "platform/core/Task.h"

namespace Halvix::Privacy {

// Where consent statuses are kept across runs; made by class name with no arguments.
class IConsentStatusData {
 public:
  virtual ~IConsentStatusData() = default;
  // Completes when the storage can be read.
  virtual gm::Task<void> WaitForInitialization() = 0;
  virtual ConsentStatus GetConsentStatus(ConsentType consentType) = 0;
  virtual void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) = 0;
  // Completes with whether the save succeeded.
  virtual gm::Task<bool> SaveConsentStatuses() = 0;
};

}  // namespace Halvix::Privacy
