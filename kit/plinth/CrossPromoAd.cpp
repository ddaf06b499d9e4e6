/*
 * Adapts a cross-promotion ad to the mechanisms' interface by subscribing to its four events and
 * raising its own in turn. The handlers capture this, so the destructor removes each by its stored
 * id.
 */
#include "kit/plinth/CrossPromoAd.h"

#include "kit/halvix/crosspromo/Rewarded.h"

namespace Tarnwick {

CrossPromoAd::CrossPromoAd(std::shared_ptr<Halvix::CrossPromo::IAd> ad) : ad_(std::move(ad)) {
  shown_ = ad_->Shown.Subscribe([this] { Shown.Raise(); });
  hidden_ = ad_->Hidden.Subscribe([this] { Hidden.Raise(); });
  showFailed_ = ad_->ShowFailed.Subscribe([this] { ShowFailed.Raise(); });
  clicked_ = ad_->Clicked.Subscribe([this] { Clicked.Raise(); });
}

CrossPromoAd::~CrossPromoAd() {
  ad_->Shown.Unsubscribe(shown_);
  ad_->Hidden.Unsubscribe(hidden_);
  ad_->ShowFailed.Unsubscribe(showFailed_);
  ad_->Clicked.Unsubscribe(clicked_);
}

bool CrossPromoAd::GrantReward() const {
  // An ad of another type fails the cast and grants no reward.
  auto* rewarded = dynamic_cast<const Halvix::CrossPromo::Rewarded*>(ad_.get());
  return rewarded && rewarded->GrantReward();
}

}  // namespace Tarnwick
