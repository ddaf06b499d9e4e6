#pragma once
#include <vector>

#include "kit/halvix/privacy/ConsentState.h"
#include "kit/halvix/privacy/ConsentViewResult.h"
#include "platform/core/Task.h"

namespace Halvix::Privacy {

// A way of asking the player for consents. A new view object is made for every ask.
class IConsentView {
 public:
  virtual ~IConsentView() = default;
  virtual ConsentType SupportedConsentTypes() const = 0;
  // Shows the view for the current states of the types it is asked for; completes on the main thread with
  // an error or the resulting state of each of them.
  virtual gm::Task<ConsentViewResult> Show(std::vector<ConsentState> states) = 0;
};

}  // namespace Halvix::Privacy
