#pragma once
#include "kit/halvix/privacy/IConsentView.h"

namespace Halvix::Privacy {

// Serves the advertising-identifier consent without a screen: that consent is a device setting (read from
// the advertising-identifier service), so the given states come back unchanged.
class AdvertisingIdentifierConsentView : public IConsentView {
 public:
  ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
  gm::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
    return gm::Task<ConsentViewResult>::FromResult(ConsentViewResult(std::move(states)));
  }
};

}  // namespace Halvix::Privacy
