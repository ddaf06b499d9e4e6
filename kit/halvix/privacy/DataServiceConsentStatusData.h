#pragma once
#include <memory>
#include <optional>

#include "kit/halvix/privacy/IConsentStatusData.h"

namespace Halvix::Data {
class IDataService;
}

namespace Halvix::Privacy {

// Statuses in the data module's default local container, under the same keys as the preference storage.
// Every read and write checks that the module is there and has a default container; otherwise it logs and
// answers Unknown, ignores the write, or saves false. Overlapping waits for the container share one pending
// wait and one subscription, and all of them complete.
class DataServiceConsentStatusData : public IConsentStatusData {
 public:
  // Without a data module the error goes through the kit's error policy.
  DataServiceConsentStatusData();
  ~DataServiceConsentStatusData() override;

  gm::Task<void> WaitForInitialization() override;
  ConsentStatus GetConsentStatus(ConsentType consentType) override;
  void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
  gm::Task<bool> SaveConsentStatuses() override;

 private:
  std::shared_ptr<Data::IDataService> Validated() const;
  void Unsubscribe();

  std::optional<gm::TaskCompletionSource<void>> pending_;
  std::weak_ptr<Data::IDataService> subscribedTo_;
  uint64_t subscription_ = 0;
};

}  // namespace Halvix::Privacy
