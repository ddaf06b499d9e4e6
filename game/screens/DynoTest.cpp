/*
 * Runs the dyno screen from OnUpdate, using stored due times for the later steps. StartCountdown
 * leads to StartCountdownCompleted, which starts the car's run and schedules the end countdown.
 * The car's callback then schedules Finish, which hides the panel and tells Manager, and the
 * unload event calls done. In phase 3 OnUpdate also feeds the gauges from the car.
 */
#include "game/screens/DynoTest.h"

#include <utility>

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"

namespace Gearmend {

// ---- the countdown ----

DynoTest::Countdown::Countdown(gm::Label* label) : _label(label) {
  // The label's own colour is kept because the last step fades the label, and the next countdown
  // has to start from the full colour.
  if (label) _color = label->color();
}

void DynoTest::Countdown::Execute(bool end, std::function<void()> onComplete) {
  _end = end;
  _onComplete = std::move(onComplete);
  // A tick of now makes the next Step due at once, and it moves _id from -1 to 0 to show "3".
  _tick = gm::Time::time();
  _id = -1;
  _active = true;
}

void DynoTest::Countdown::SetActive(bool active) {
  if (gm::Label* l = _label.Get()) l->sceneObject().SetActive(active);
}

void DynoTest::Countdown::Step(float now) {
  if (!_active) return;
  gm::Label* label = _label.Get();
  if (now >= _tick) {
    // The four texts last 0.4 s each, so the callback comes about 1.6 s after the first step.
    if (_id < 3) {
      _tick = now + Interval;
      if (_id == -1) {
        SetActive(true);
        if (label) label->SetColor(_color);
        _id = 0;
      } else {
        ++_id;
      }
      if (label) label->SetText(_end && _id == 3 ? Texts[4] : Texts[static_cast<size_t>(_id)]);
    } else {
      SetActive(false);
      // The countdown is marked inactive before the callback, so a callback that calls Execute
      // again is not cancelled.
      _active = false;
      if (auto done = std::move(_onComplete)) done();
      return;
    }
  }
  if (!label) return;
  // _tick is the end of the current step, so u runs from 0 to 1 within it.
  float u = (now - _tick + Interval) / Interval;
  // The numbers shrink from 1.2 to 0.9, while the last text grows from 0.95 to 1.05 and fades out.
  float s = _id < 3 ? gm::Mathf::Lerp(1.2f, 0.9f, u) : gm::Mathf::Lerp(0.95f, 1.05f, u);
  label->transform().SetLocalScale({s, s, s});
  gm::Color c = _color;
  if (_id == 3) c.a = gm::Mathf::Lerp(1, 0, u) * _color.a;
  label->SetColor(c);
}

// ---- the panel ----

float DynoTest::NeedleAngle(float rpm) {
  // Half the range, 4500, gives -135 degrees.
  return gm::Mathf::Lerp(0, -270, rpm / MaxRPM);
}

float DynoTest::RevFill(float rpm) {
  // The fill runs from 0.14 at rest to 0.9 at full revs; 4500 gives 0.52.
  return gm::Mathf::Clamp01(rpm / MaxRPM) * 0.76f + 0.14f;
}

std::string DynoTest::RevText(float rpm) {
  // Integer division drops the last two digits: 3478 becomes 3400.
  int value = static_cast<int>(rpm) / 100 * 100;
  return gm::NumberFormat::Grouped(value);
}

void DynoTest::OnCreate() {
  _countdown = Countdown(countdown.Get());
  _countdown.SetActive(false);
  Manager::OnDynamometerUnload.Add(this, &DynoTest::DynamometerUnloaded);
}

void DynoTest::OnDestroy() {
  Manager::OnDynamometerUnload.Remove(this, &DynoTest::DynamometerUnloaded);
}

void DynoTest::StartCountdown() {
  // A second start before the first countdown finished begins again at "3".
  _countdown.Execute(false, [this] { StartCountdownCompleted(); });
}

void DynoTest::StartCountdownCompleted() {
  if (RepairableObject* car = Manager::RepairableObject()) {
    gm::Ref<DynoTest> self(this);
    car->StartDynoTest([self] {
      if (self) self->Completed();
    });
  }
  // "END" is the fourth step, 1.2 s into its countdown, so it appears about 3.8 + 1.2 = 5 s after
  // the run starts.
  _endCountdownAt = gm::Time::time() + EndCountdownDelay;
}

void DynoTest::EndCountdown() {
  _countdown.Execute(true, {});
}

void DynoTest::Completed() {
  _finishAt = gm::Time::time() + FinishDelay;
}

void DynoTest::Finish() {
  SetActive(false);
  Manager::DynamometerFinished();
}

void DynoTest::DynamometerUnloaded() {
  if (done) done();
}

void DynoTest::OnUpdate() {
  float now = gm::Time::time();
  if (_endCountdownAt && now >= *_endCountdownAt) {
    // Clearing the due time makes it fire once. Step follows below, so the "3" shows in this same
    // frame.
    _endCountdownAt.reset();
    EndCountdown();
  }
  _countdown.Step(now);
  if (_finishAt && now >= *_finishAt) {
    _finishAt.reset();
    Finish();
  }
  RepairableObject* car = Manager::RepairableObject();
  if (Manager::Phase() != 3 || !car) return;
  float rpm = car->RPM;
  if (rpmPointer) rpmPointer->SetLocalEulerAngles({0, 0, NeedleAngle(rpm)});
  if (rpmFill) rpmFill->SetFillAmount(RevFill(rpm));
  if (powerBar) powerBar->SetFillAmount(car->PowerRatio);
  int value = static_cast<int>(rpm) / 100 * 100;
  // The text is rebuilt only when the rounded value changes; the initial -1 lets a first reading
  // of 0 through.
  if (value != _value) {
    _value = value;
    if (rpmLabel) rpmLabel->SetText(RevText(rpm));
  }
}

}  // namespace Gearmend
