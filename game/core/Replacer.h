#pragma once
#include <memory>

#include "game/core/BaseObject.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

class Screw;
class Wheel;
class RepairableObject;

// The tool of the wheel phase. While the screen is held the drill unscrews the screws of the wheel in view
// one by one (they drop off with physics), the old wheel rolls out sideways and away, the wheel of the
// chosen rim rolls in and the drill screws it on; released, the drill backs off to its idle spot. A
// finished wheel is reported to the car, which moves the camera on or ends the phase.
class Replacer : public BaseObject {
 public:
  enum class State { Prepare = 0, Remove = 1, Attach = 2, Finalize = 3 };

  // The drill: its object and the rotor at child 0's child 0.
  class ObjectContainer {
   public:
    explicit ObjectContainer(gm::SceneObject& object);
    gm::Vector3 Position() const;
    void SetPosition(const gm::Vector3& p);
    gm::Quaternion Rotation() const;
    void SetRotation(const gm::Quaternion& q);
    // Changes the active state only when it differs; stateChange tells whether it did.
    void SetActive(bool active, bool& stateChange);
    bool Active() const;
    // Turns the rotor, if there is one, about its local z axis.
    void Rotate(float angle);
    gm::Transform* rotor() const { return _rotor.Get(); }

   private:
    gm::Ref<gm::SceneObject> _gameObject;
    gm::Ref<gm::Transform> _transform;
    gm::Ref<gm::Transform> _rotor;
  };

  // Raised when a new wheel is fully screwed on.
  static gm::Event<> RimAttached;

  // Set in the scene.
  gm::Ref<gm::SceneObject> drill;
  float speed = 22.5f;

  Replacer();
  ~Replacer() override;

  // Puts the replacer into the scene with its drill set before it starts.
  static Replacer* Assemble(gm::SceneObject* drill);
  static void ResetState();

  State state() const { return _state; }
  int index() const { return _index; }
  ObjectContainer* Drill() const { return _drill.get(); }
  float RotorSpeed() const { return _rotorSpeed; }
  const gm::Vector3& WorkPosition() const { return _workPosition; }
  const gm::Vector3& DonePosition() const { return _donePosition; }
  // Where the drill waits for the screw being worked: nearer while the screen is held.
  gm::Vector3 IdleSpot(bool held) const;

  // Recomputes the positions of the current screw and wheel.
  void UpdatePositions();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void PhaseChanged(int phase);
  Wheel* CurrentWheel() const;
  Screw* CurrentScrew() const;
  // The point the drill works from: the current screw, or the wheel centre for a wheel without screws.
  gm::Vector3 ScrewPoint() const;
  float WheelScale() const;
  void Exchange(RepairableObject& car, Wheel& wheel, float dt);
  void Drive(RepairableObject& car, Wheel& wheel, float dt);
  // The current screw is out (Prepare) or in (Finalize); moves on to the next one or ends the step.
  void ScrewDone(RepairableObject& car, Wheel& wheel);
  // The rim model to fit: the chosen one, or the stock one when none is chosen or it does not exist.
  static int RimModel();

  std::unique_ptr<ObjectContainer> _drill;
  gm::Quaternion _leftRotation;
  gm::Quaternion _rightRotation;
  gm::Vector3 _workPosition{0, 0, 0};
  gm::Vector3 _targetPosition{0, 0, 0};
  gm::Vector3 _donePosition{0, 0, 0};
  gm::Vector3 _replacePosition{0, 0, 0};
  gm::Vector3 _outPosition1{0, 0, 0};
  gm::Vector3 _outPosition2{0, 0, 0};
  gm::Vector3 _outPosition3{0, 0, 0};
  gm::Vector3 _target{0, 0, 0};
  float _rotorSpeed = 0;
  float _replaceSpeed = 10;
  float _accuracy = 0.01f;
  State _state = State::Prepare;
  int _index = 0;
  bool _idleReached = false;
  bool _subscribed = false;
};

}  // namespace Gearmend
