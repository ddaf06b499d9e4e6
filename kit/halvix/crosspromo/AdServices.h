#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/AdUnit.h"
#include "kit/halvix/crosspromo/DisplayedAdInfo.h"
#include "kit/halvix/crosspromo/EmbeddedSquareBehaviourOnClick.h"

namespace Halvix::CrossPromo {

class IAd;

// What an ad asks of the cross-promotion service. The service owns it and ads hold it weakly, so an ad kept
// after the service is gone asks nothing. Tests script it.
struct AdServices {
  std::function<void(AdUnit, const DisplayedAdInfo&)> executeImpression;
  std::function<void(AdUnit, const DisplayedAdInfo&, std::function<void()> done)> executeClick;
  std::function<std::shared_ptr<IAd>(AdUnit, const std::string& placement)> getAd;
  std::function<EmbeddedSquareBehaviourOnClick()> squareBehaviourOnClick;
};

}  // namespace Halvix::CrossPromo
