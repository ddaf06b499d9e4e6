/*
 * Uses the banner flag as the condition and places the element again at each banner change.
 */
#include "game/screens/ChangePositionOnBannerShown.h"

#include "game/screens/Banner.h"

namespace Gearmend {

bool ChangePositionOnBannerShown::CheckCoditions() {
  return ADs::Banner::IsActive();
}

void ChangePositionOnBannerShown::OnCreate() {
  BaseChangePosition::OnCreate();
  ADs::Banner::BannerActivationChanged.Add(this, &ChangePositionOnBannerShown::BannerChanged);
}

void ChangePositionOnBannerShown::OnDestroy() {
  ADs::Banner::BannerActivationChanged.Remove(this, &ChangePositionOnBannerShown::BannerChanged);
}

// The argument is not needed: Banner sets its flag before raising the event, so CheckCoditions
// reads the new state.
void ChangePositionOnBannerShown::BannerChanged(bool) {
  UpdatePosition();
}

}  // namespace Gearmend
