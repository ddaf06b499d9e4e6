/*
 * Changes a wheel as a state machine stepped by OnUpdate: screws out (Prepare), old wheel away
 * (Remove), new wheel in (Attach), screws in (Finalize), then Prepare again. OnUpdate looks up the
 * car and the wheel in view, then passes the frame to Drive for the two screw states or to
 * Exchange for the two wheel states. UpdatePositions fixes the points that Drive works between; it
 * reads _state and _index, so both must be set before it is called.
 */
#include "game/core/Replacer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/Control.h"
#include "game/core/Extensions.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Screw.h"
#include "game/core/Wheel.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vectors.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Resources.h"

namespace Gearmend {

gm::Event<> Replacer::RimAttached;

namespace {

const bool registered = gm::StaticRegistry::Register([] { Replacer::ResetState(); });

constexpr int kWheelPhase = 2;
constexpr float kNear = 0.01f;

gm::Vector3 AlongX(const gm::Vector3& p, float dx) {
  return gm::Vector3(p.x + dx, p.y, p.z);
}

}  // namespace

// ---- the drill ----

Replacer::ObjectContainer::ObjectContainer(gm::SceneObject& object)
    : _gameObject(&object), _transform(&object.transform()) {
  if (object.ChildCount() > 0 && object.Child(0)->ChildCount() > 0)
    _rotor = &object.Child(0)->Child(0)->transform();
}

gm::Vector3 Replacer::ObjectContainer::Position() const {
  gm::Transform* t = _transform.Get();
  return t ? t->position() : gm::Vector3(0, 0, 0);
}

void Replacer::ObjectContainer::SetPosition(const gm::Vector3& p) {
  if (gm::Transform* t = _transform.Get()) t->SetPosition(p);
}

gm::Quaternion Replacer::ObjectContainer::Rotation() const {
  gm::Transform* t = _transform.Get();
  return t ? t->rotation() : gm::Rotation::Identity();
}

void Replacer::ObjectContainer::SetRotation(const gm::Quaternion& q) {
  if (gm::Transform* t = _transform.Get()) t->SetRotation(q);
}

void Replacer::ObjectContainer::SetActive(bool active, bool& stateChange) {
  stateChange = false;
  gm::SceneObject* o = _gameObject.Get();
  if (!o || o->activeSelf() == active) return;
  o->SetActive(active);
  stateChange = true;
}

bool Replacer::ObjectContainer::Active() const {
  gm::SceneObject* o = _gameObject.Get();
  return o && o->activeSelf();
}

void Replacer::ObjectContainer::Rotate(float angle) {
  if (gm::Transform* r = _rotor.Get()) r->Rotate(gm::Vector3(0, 0, 1), angle, gm::Space::Self);
}

// ---- life ----

Replacer::Replacer()
    : _leftRotation(gm::Rotation::Euler(0, 90, 0)), _rightRotation(gm::Rotation::Euler(0, 270, 0)) {}

Replacer::~Replacer() = default;

Replacer* Replacer::Assemble(gm::SceneObject* drillObject) {
  gm::SceneObject* object = gm::SceneObject::Create("Replacer");
  // Kept inactive while the component is added, so that OnCreate runs with the drill assigned;
  // without one it builds no _drill, and OnUpdate then returns at once.
  object->SetActive(false);
  auto* replacer = object->AddComponent<Replacer>();
  replacer->drill = drillObject;
  object->SetActive(true);
  return replacer;
}

void Replacer::ResetState() {
  (void)registered;
  RimAttached.Clear();
}

void Replacer::OnCreate() {
  if (gm::SceneObject* d = drill.Get()) {
    _drill = std::make_unique<ObjectContainer>(*d);
    // Hidden until the wheel phase, so that its first showing places it at the wheel in view.
    bool changed = false;
    _drill->SetActive(false, changed);
  }
  Manager::OnPhaseChange.Add(this, &Replacer::PhaseChanged);
  _subscribed = true;
}

void Replacer::OnDestroy() {
  if (!_subscribed) return;
  _subscribed = false;
  Manager::OnPhaseChange.Remove(this, &Replacer::PhaseChanged);
}

void Replacer::PhaseChanged(int phase) {
  // Entering the wheel phase starts from the first step, whatever state a broken-off change left
  // behind.
  if (phase == kWheelPhase) _state = State::Prepare;
}

// ---- positions ----

Wheel* Replacer::CurrentWheel() const {
  RepairableObject* car = Manager::RepairableObject();
  int view = Manager::View();
  if (!car || view < 0 || view >= 4) return nullptr;
  return &car->wheels[static_cast<size_t>(view)];
}

Screw* Replacer::CurrentScrew() const {
  Wheel* wheel = CurrentWheel();
  if (!wheel || _index < 0 || _index >= static_cast<int>(wheel->screws.size())) return nullptr;
  Screw* screw = &wheel->screws[static_cast<size_t>(_index)];
  return screw->transform ? screw : nullptr;
}

gm::Vector3 Replacer::ScrewPoint() const {
  if (Screw* screw = CurrentScrew()) return screw->transform->position();
  Wheel* wheel = CurrentWheel();
  if (wheel && wheel->transform) return wheel->transform->position();
  return gm::Vector3(0, 0, 0);
}

float Replacer::WheelScale() const {
  Wheel* wheel = CurrentWheel();
  return wheel ? wheel->scale : 0.0f;
}

gm::Vector3 Replacer::IdleSpot(bool held) const {
  gm::Vector3 w = ScrewPoint();
  return AlongX(w, gm::Mathf::Sign(w.x) * WheelScale() * (held ? 0.085f : 0.17f));
}

// Call this between screws, not during one: it measures from the screw's present position, so a
// call halfway would push the done point further along. For a screw at x = 1 and scale 1, Prepare
// gives target 1.17 and done 1.1; in Finalize the screw starts at 1.1 and is done at 1.0.
void Replacer::UpdatePositions() {
  gm::Vector3 w = ScrewPoint();
  float side = gm::Mathf::Sign(w.x);
  float s = WheelScale();
  _workPosition = w;
  if (_state == State::Prepare) {
    // Out by a screw's length.
    _targetPosition = AlongX(w, side * s * 0.17f);
    _donePosition = AlongX(w, side * s * 0.1f);
  } else {
    // Back in by the same length: the new wheel's screws stand out by it.
    _targetPosition = AlongX(w, -side * s * 0.17f);
    _donePosition = AlongX(w, -side * s * 0.1f);
  }
  _replacePosition = AlongX(w, side * 0.5f);
  RepairableObject* car = Manager::RepairableObject();
  int view = Manager::View();
  if (!car || view < 0 || view >= 4) return;
  gm::Vector3 c = car->wheelPositions[static_cast<size_t>(view)];
  // The old wheel goes from the centre to point 1 and leaves towards point 2 on the positive z
  // side; the new one starts at point 3 on the negative side and comes in through point 1.
  _outPosition1 = AlongX(c, gm::Mathf::Sign(c.x) * 0.3f);
  _outPosition2 = _outPosition1 + gm::Vector3(0, 0, 1.5f);
  _outPosition3 = _outPosition1 - gm::Vector3(0, 0, 1.5f);
}

int Replacer::RimModel() {
  int id = Manager::WheelId().Value();
  if (id >= 0 && gm::Resources::Exists(Wheel::PathPrefix + std::to_string(id))) return id;
  return 0;
}

// ---- frame ----

void Replacer::OnUpdate() {
  if (!_drill) return;
  bool changed = false;
  RepairableObject* car = Manager::RepairableObject();
  Wheel* wheel = CurrentWheel();
  if (Manager::Phase() != kWheelPhase || !car || !wheel || !wheel->transform) {
    _drill->SetActive(false, changed);
    return;
  }
  _drill->SetActive(true, changed);
  // The drill has just been shown: begin at the first screw and jump to its idle spot, since a
  // Lerp would drag it over from where it was last.
  if (changed) {
    _index = 0;
    _idleReached = false;
    UpdatePositions();
    _drill->SetPosition(IdleSpot(Control::Input));
    _drill->SetRotation(_workPosition.x < 0 ? _leftRotation : _rightRotation);
  }
  float dt = gm::Time::deltaTime();
  if (_state == State::Remove || _state == State::Attach)
    Exchange(*car, *wheel, dt);
  else
    Drive(*car, *wheel, dt);
}

// Moves the wheel leg by leg without reading Control::Input, so the exchange goes on after the
// screen is released. _target tells which leg is under way: on arrival it is compared with the
// known points, and the next target, speed and accuracy are set.
void Replacer::Exchange(RepairableObject& car, Wheel& wheel, float dt) {
  _drill->SetPosition(
      gm::Vectors::Lerp(_drill->Position(), _replacePosition, gm::Mathf::Clamp01(dt * speed)));
  gm::Transform* t = wheel.transform.Get();
  t->SetPosition(gm::Vectors::Lerp(t->position(), _target, gm::Mathf::Clamp01(dt * _replaceSpeed)));
  if (!Extensions::Vector3Equal(t->position(), _target, _accuracy)) return;
  int view = Manager::View();
  gm::Vector3 centre = car.wheelPositions[static_cast<size_t>(view)];
  if (_state == State::Remove && Extensions::Vector3Equal(_target, _outPosition2, kNear)) {
    car.ReplaceWheel(view, RimModel());
    Wheel& fresh = car.wheels[static_cast<size_t>(view)];
    if (gm::Transform* f = fresh.transform.Get()) f->SetPosition(_outPosition3);
    // The same 0.1 that UpdatePositions uses as the screwing-in distance; the two must change
    // together, or the screws end too deep or too far out.
    float outward = gm::Mathf::Sign(centre.x) * fresh.scale * 0.1f;
    for (Screw& screw : fresh.screws)
      if (gm::Transform* st = screw.transform.Get()) st->SetPosition(AlongX(st->position(), outward));
    _target = _outPosition1;
    _replaceSpeed = 10;
    _accuracy = kNear;
    _state = State::Attach;
    _index = 0;
    return;
  }
  if (_state == State::Attach && Extensions::Vector3Equal(_target, centre, kNear)) {
    _state = State::Finalize;
    _index = 0;
    UpdatePositions();
    return;
  }
  if (_state == State::Remove) {
    _target = _outPosition2;
    _replaceSpeed = 5;
    // A loose end point: the old wheel is swapped within 0.35 of point 2, without waiting for the
    // slow last stretch of the Lerp.
    _accuracy = 0.35f;
  } else {
    _target = centre;
    _replaceSpeed = 10;
    _accuracy = kNear;
  }
}

// Works one screw in stages: over to the idle spot, in to the screw, then along with it as it
// turns. Releasing keeps _workPosition and _idleReached, so the next press goes straight back to
// the screw and continues where it stopped.
void Replacer::Drive(RepairableObject& car, Wheel& wheel, float dt) {
  // Clamped so that a long frame lands on the goal and not past it: at speed 22.5 a frame of 0.02
  // s gives 0.45, while 0.1 s would give 2.25 and is cut to 1.
  const float k = gm::Mathf::Clamp01(dt * speed);
  if (!Control::Input) {
    _drill->SetPosition(gm::Vectors::Lerp(_drill->Position(), IdleSpot(false), k));
    _rotorSpeed = gm::Mathf::Lerp(_rotorSpeed, 0, dt * 10);
    _drill->Rotate(_rotorSpeed * dt);
    return;
  }
  Screw* screw = CurrentScrew();
  if (!screw) {
    // Nothing to turn on this wheel: the step is over at the first press.
    ScrewDone(car, wheel);
    return;
  }
  gm::Vector3 idle = IdleSpot(true);
  if (!_idleReached && !Extensions::Vector3Equal(_drill->Position(), idle, kNear)) {
    _drill->SetPosition(gm::Vectors::Lerp(_drill->Position(), idle, k));
    return;
  }
  _idleReached = true;
  if (!Extensions::Vector3Equal(_drill->Position(), _workPosition, kNear)) {
    _drill->SetPosition(gm::Vectors::Lerp(_drill->Position(), _workPosition, k));
    return;
  }
  // The target lies beyond the done point because a Lerp slows as it nears its goal. At speed 22.5
  // and 0.02 s a frame, each step covers 0.09 of the rest, so 0.1 of the 0.17 is passed on the
  // tenth frame.
  _workPosition = gm::Vectors::Lerp(_workPosition, _targetPosition, gm::Mathf::Clamp01(dt * speed * 0.2f));
  _drill->SetPosition(_workPosition);
  _rotorSpeed = gm::Mathf::Lerp(_rotorSpeed, _state == State::Prepare ? 360.0f : -360.0f, dt * 10);
  float angle = _rotorSpeed * dt;
  _drill->Rotate(angle);
  gm::Transform* st = screw->transform.Get();
  st->SetPosition(_workPosition);
  st->Rotate(gm::Vector3(1, 0, 0), angle, gm::Space::Self);
  if (_state == State::Prepare) {
    // Absolute values let one test serve both sides of the car: from x = 1 a screw is out at 1.1,
    // from -1 at -1.1.
    if (std::abs(_workPosition.x) < std::abs(_donePosition.x)) return;
    // Out: it drops off. It stays under the car so that it goes with the car when that is sold.
    st->SetParent(&car.transform(), true);
    if (gm::Rigidbody* body = screw->rigidbody.Get()) body->SetKinematic(false);
  } else if (std::abs(_workPosition.x) > std::abs(_donePosition.x)) {
    return;
  }
  ScrewDone(car, wheel);
}

void Replacer::ScrewDone(RepairableObject& car, Wheel& wheel) {
  const int count = static_cast<int>(wheel.screws.size());
  // True for the last screw and also for a wheel without screws, where 0 >= -1 ends the step at
  // once.
  if (_index >= count - 1) {
    _target = _outPosition1;
    _replaceSpeed = 10;
    _accuracy = kNear;
    if (_state == State::Prepare) {
      _state = State::Remove;
      // The unscrewing is over; screwing the new wheel on wants a press of its own.
      Control::ResetInput();
    } else {
      car.WheelReplaced(Manager::View());
      Control::ResetInput();
      bool changed = false;
      // Hiding the drill makes the next OnUpdate that shows it start over at screw 0 of the wheel
      // then in view.
      _drill->SetActive(false, changed);
      _state = State::Prepare;
      RimAttached.Raise();
    }
  }
  _index = std::max(0, std::min(_index + 1, count - 1));
  UpdatePositions();
  _idleReached = false;
}

}  // namespace Gearmend
