#pragma once
#include <cstdint>
#include <memory>

#include "kit/halvix/crosspromo/IAd.h"
#include "kit/plinth/IAd.h"

namespace Tarnwick {

// A cross-promotion ad of the kit's service as the mechanisms use it: calls go to the service's ad, its
// events come back as this one's.
class CrossPromoAd : public IAd {
 public:
  explicit CrossPromoAd(std::shared_ptr<Halvix::CrossPromo::IAd> ad);
  ~CrossPromoAd() override;
  CrossPromoAd(const CrossPromoAd&) = delete;
  CrossPromoAd& operator=(const CrossPromoAd&) = delete;

  void Show() override { ad_->Show(); }
  void Hide() override { ad_->Hide(); }
  void Destroy() override { ad_->Destroy(); }
  bool GrantReward() const override;
  Halvix::CrossPromo::IAd& Inner() const { return *ad_; }

 private:
  std::shared_ptr<Halvix::CrossPromo::IAd> ad_;
  uint64_t shown_ = 0, hidden_ = 0, showFailed_ = 0, clicked_ = 0;
};

}  // namespace Tarnwick
