#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "kit/halvix/crosspromo/AdUnit.h"
#include "kit/halvix/crosspromo/IAdUnitController.h"

namespace Halvix::CrossPromo {

// A signature for another store platform's attribution; this platform answers empty ones.
struct AdSignature {
  std::string Signature, Nonce;
  int64_t Timestamp = 0;
  uint16_t CampaignId = 0;
  std::string PromotedAppId, PromotingAppId;
};

// Fetches ordered lists of promoted games and hands them to the unit controllers.
class IWaterfallsSource {
 public:
  using ControllerLookup = std::function<IAdUnitController*(AdUnit)>;
  virtual ~IWaterfallsSource() = default;
  virtual void Initialize(ControllerLookup getAdController) = 0;
  virtual void Deinitialize() = 0;
  virtual void GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit,
                                            uint16_t fidelityType,
                                            std::function<void(const AdSignature&)> completed) {
    (void)promotedAppId, (void)adUnit, (void)fidelityType;
    if (completed) completed(AdSignature{});
  }
};

}  // namespace Halvix::CrossPromo
