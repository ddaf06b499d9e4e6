#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/privacy/ConsentConfigNode.h"
#include "kit/halvix/privacy/ConsentStatusController.h"
#include "kit/halvix/privacy/ConsentViewInfo.h"
#include "kit/halvix/privacy/IConsentService.h"

namespace Halvix::Privacy {

// The kit's consent service: statuses through the storage controller, asks through the configured views
// (in priority order), changes announced and saved. Without its configuration it stays inert: reads answer
// Unknown, writes and asks do nothing but report. Starts after the advertising-identifier service, whose
// answer it waits for before the automatic ask.
class ConsentService : public CoreService,
                       public IConsentService,
                       public std::enable_shared_from_this<ConsentService> {
 public:
  ConsentService();
  ~ConsentService() override;

  ConsentStatus GetConsentStatus(ConsentType consentType) override;
  void SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) override;
  gm::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override;
  gm::Task<ConsentViewResult> OpenConsentManagementAsync() override;

  std::vector<std::type_index> StartAfter() const override;

  // Inspection (tests, the report).
  const std::vector<ConsentViewInfo>& ConsentViewsInfo() const { return consentViewsInfo_; }
  ConsentType SupportedConsentTypes() const { return supportedConsentTypes_; }
  bool IsConfigured() const { return consentStatusController_ != nullptr; }
  // The automatic ask started at initialisation (invalid when none was started).
  const gm::Task<void>& AutomaticAsk() const { return automaticAsk_; }

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  using Snapshot = std::vector<std::pair<ConsentType, ConsentStatus>>;
  static gm::Task<ConsentViewResult> Ask(std::shared_ptr<ConsentService> self, ConsentType consentType);
  static gm::Task<ConsentViewResult> OpenManagement(std::shared_ptr<ConsentService> self);
  static gm::Task<void> AskForConsentAutomatically(std::shared_ptr<ConsentService> self);
  void BuildViewTable();
  Snapshot TakeSnapshot();
  void ApplyConsentStatusChanges(const Snapshot& previous, const std::vector<ConsentState>& states);
  std::vector<ConsentState> StatesOf(ConsentType mask);

  std::shared_ptr<ConsentConfigNode> configNode_;
  std::shared_ptr<ConsentStatusController> consentStatusController_;
  uint64_t controllerSubscription_ = 0;
  std::vector<ConsentViewInfo> consentViewsInfo_;
  ConsentType supportedConsentTypes_ = ConsentType::None;
  std::optional<ConsentViewInfo> consentConfigurationView_;
  gm::Task<void> automaticAsk_;
};

}  // namespace Halvix::Privacy
