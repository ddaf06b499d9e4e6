#pragma once
#include <vector>

#include "game/screens/BaseChangePosition.h"

namespace Gearmend {

// Up while a banner is on screen in one of the listed phases. A phase change applies after delay seconds
// (at once when delay is 0); a banner change applies at once.
class ChangePositionOnPhaseChange : public BaseChangePosition {
 public:
  float delay = 0;
  std::vector<int> phases;

  bool CheckCoditions() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void BannerChanged(bool active);
  void PhaseChanged(int phase);
  gm::Routine UpdateLater();

  gm::RoutineHandle _pending;
};

}  // namespace Gearmend
