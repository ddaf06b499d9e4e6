#pragma once
#include <memory>

#include "kit/halvix/core/TypeInfo.h"
#include "kit/halvix/privacy/ConsentType.h"
#include "kit/halvix/privacy/IConsentView.h"

namespace Halvix::Privacy {

// A view class the service asks through, with every type configured for it.
struct ConsentViewInfo {
  const TypeInfo* consentViewType = nullptr;
  ConsentType consentType = ConsentType::None;

  // A new view each time (null when the class cannot be made or is not a view).
  std::shared_ptr<IConsentView> CreateInstance() const {
    return consentViewType ? consentViewType->CreateAs<IConsentView>() : nullptr;
  }
};

}  // namespace Halvix::Privacy
