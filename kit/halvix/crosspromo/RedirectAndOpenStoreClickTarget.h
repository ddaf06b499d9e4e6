#pragma once
#include "kit/halvix/crosspromo/IClickTarget.h"

namespace Halvix::CrossPromo {

// Resolves the click tracking URL's redirect itself (GET without following it) and opens where it leads,
// in the store application when that is the store's web page. Declines ads with an alternative click URL or
// without a tracking URL, and clicks whose request fails (the next target opens the tracking URL).
class RedirectAndOpenStoreClickTarget : public IClickTarget {
 public:
  int32_t Priority() const override { return 80; }
  void ExecuteClick(AdUnit adUnit, const DisplayedAdInfo& adInfo, std::function<void(bool)> done) override;
};

}  // namespace Halvix::CrossPromo
