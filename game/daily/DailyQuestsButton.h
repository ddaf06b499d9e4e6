#pragma once
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
}

namespace Gearmend {

// The daily quests button on the HUD with its pulsing badge for something new.
class DailyQuestsButton : public AlphaAnim {
 public:
  gm::Ref<gm::Image> indicator;
  gm::Vector3 punchScale{0.5f, 0.5f, 0};
  float punchTime = 1;
  float interval = 2;

  // The badge of the current button, remembered for a button created later.
  static void ShowNotification(bool show);
  static bool showNotyfication();
  static DailyQuestsButton* Current();

  void OnClick();
  void SetNotificationActive(bool active);
  void Punch();
  void KillPunch();
  bool punching() const { return _punch.IsRunning(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  gm::Routine PunchLoop();
  gm::RoutineHandle _punch;
  gm::Vector3 _badgeScale{1, 1, 1};
};

}  // namespace Gearmend
