#pragma once
#include "game/screens/BaseChangePosition.h"

namespace Gearmend {

// Up while a banner is on screen.
class ChangePositionOnBannerShown : public BaseChangePosition {
 public:
  bool CheckCoditions() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void BannerChanged(bool active);
};

}  // namespace Gearmend
