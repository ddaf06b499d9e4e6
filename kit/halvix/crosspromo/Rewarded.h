#pragma once
#include "kit/halvix/crosspromo/WebViewAd.h"

namespace Halvix::CrossPromo {

class Rewarded : public WebViewAd {
 public:
  static constexpr AdUnit Unit = AdUnit::Rewarded;
  Rewarded(const AdData& element, const std::string& placement, std::weak_ptr<AdServices> services)
      : WebViewAd(Unit, element, placement, std::move(services)) {}

  // The result of the last close: whether the reward is granted.
  bool GrantReward() const { return grantReward_; }
  gm::Event<bool> HiddenWithResult;

  // Hides without reward.
  void Hide() override { HideWithResult(false); }
  // Marks destroyed, keeps the result, raises HiddenWithResult and then Hidden.
  void HideWithResult(bool granted);

 protected:
  const char* KindName() const override { return "rewarded"; }
  const char* PluginClass() const override;
  const char* ShowMethod() const override { return "ShowRewarded"; }
  std::shared_ptr<gm::android::JavaProxy> Listener() const override;

 private:
  bool grantReward_ = false;
};

}  // namespace Halvix::CrossPromo
