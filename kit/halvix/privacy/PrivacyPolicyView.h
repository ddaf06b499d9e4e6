#pragma once
#include <memory>
#include <optional>

#include "kit/halvix/privacy/IConsentView.h"

namespace Halvix::Privacy {

// The privacy-policy dialog (the device's native one): asked for any of privacy policy, analytics,
// profiling and over-16, it shows the configured texts with the terms-of-service and privacy-policy
// addresses of the application metadata service, and its closing grants every type it was asked for.
class PrivacyPolicyView : public IConsentView, public std::enable_shared_from_this<PrivacyPolicyView> {
 public:
  static constexpr const char* ProxyObjectName = "core_default_pp_tos_view";
  static constexpr const char* PopupClass = "com.tarnwick.privacy.PrivacyPopup";

  ConsentType SupportedConsentTypes() const override {
    return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
           ConsentType::Over16YearsOld;
  }
  gm::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;

 private:
  static gm::Task<ConsentViewResult> Run(std::shared_ptr<PrivacyPolicyView> self,
                                         std::vector<ConsentState> states);
  std::optional<gm::TaskCompletionSource<void>> pending_;
};

}  // namespace Halvix::Privacy
