#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
class Label;
}  // namespace gm

namespace Gearmend {

// The dynamometer screen: rev counter, power bar and the countdowns of the run. The first touch starts
// "3, 2, 1, GO"; at GO the car's five-second run starts, and a second countdown ends on "END" with the run.
class DynoTest : public AlphaAnim {
 public:
  static constexpr const char* FinishName = "Finish";
  static constexpr const char* EndCountdownName = "EndCountdown";
  static constexpr float MaxRPM = 9000;
  static constexpr float EndCountdownDelay = 3.8f;
  static constexpr float FinishDelay = 0.75f;

  // The steps "3", "2", "1", then "GO" (or "END") on one label, a step every Interval seconds.
  class Countdown {
   public:
    static constexpr float Interval = 0.4f;
    static constexpr std::array<const char*, 5> Texts{"3", "2", "1", "GO", "END"};

    explicit Countdown(gm::Label* label = nullptr);
    void Execute(bool end, std::function<void()> onComplete);
    void SetActive(bool active);
    // Advances the countdown at time now.
    void Step(float now);

    bool active() const { return _active; }
    int id() const { return _id; }

   private:
    gm::Ref<gm::Label> _label;
    gm::Color _color{1, 1, 1, 1};
    std::function<void()> _onComplete;
    float _tick = 0;
    int _id = -1;
    bool _active = false;
    bool _end = false;
  };

  // Set in the scene.
  gm::Ref<gm::Transform> rpmPointer;
  gm::Ref<gm::Image> rpmFill;
  gm::Ref<gm::Image> powerBar;
  gm::Ref<gm::Label> rpmLabel;
  gm::Ref<gm::Label> countdown;
  // The interface's done button (the run is over and the dynamometer gone).
  std::function<void()> done;

  void StartCountdown();
  void StartCountdownCompleted();
  void EndCountdown();
  void Completed();
  void Finish();
  void DynamometerUnloaded();

  const Countdown& countdownState() const { return _countdown; }
  // The needle's angle and the fill for revs (9000 at most).
  static float NeedleAngle(float rpm);
  static float RevFill(float rpm);
  // The rev label's text: truncated to a multiple of 100, grouped.
  static std::string RevText(float rpm);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Countdown _countdown;
  std::optional<float> _endCountdownAt;
  std::optional<float> _finishAt;
  int _value = -1;
};

}  // namespace Gearmend
