#pragma once
#include <memory>
#include <optional>
#include <string>

#include "kit/halvix/privacy/IConsentStatusData.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"

namespace Halvix::AdvertisingId {
class IAdvertisingIdService;
}

namespace Halvix::Privacy {

// Reads, writes and saves statuses through the storage class the configuration names, except the
// advertising-identifier consent, which is the device's setting: it is read from the advertising-identifier
// service and its changes are re-announced. Without storage every read is Unknown, writes are ignored and a
// save reports false.
class ConsentStatusController {
 public:
  // How long the wait for the identifier service's answer may take (unscaled seconds) before the
  // statuses are read without it.
  static constexpr double IdentifierWaitSeconds = 5.0;

  explicit ConsentStatusController(const std::string& consentStatusDataTypeName);
  ~ConsentStatusController();
  ConsentStatusController(const ConsentStatusController&) = delete;
  ConsentStatusController& operator=(const ConsentStatusController&) = delete;

  gm::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

  // Completes once the identifier service answered (or IdentifierWaitSeconds passed) and the storage can
  // be read. Callers that overlap share the one wait.
  gm::Task<void> WaitForInitialization();
  ConsentStatus GetConsentStatus(ConsentType consentType);
  void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus);
  gm::Task<bool> SaveConsentStatuses();

  bool HasStorage() const { return consentStatusData_ != nullptr; }

 private:
  void OnAdvertisingIdConsentChanged(ConsentStatus status);

  std::shared_ptr<IConsentStatusData> consentStatusData_;
  std::weak_ptr<AdvertisingId::IAdvertisingIdService> advertisingId_;
  uint64_t subscription_ = 0;
  std::optional<gm::Task<void>> waiting_;
  std::shared_ptr<bool> identifierTimedOut_ = std::make_shared<bool>(false);
};

}  // namespace Halvix::Privacy
