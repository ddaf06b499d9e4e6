/*
 * Fits the roller rig to the car: moves the two roller pairs to its axles at start, then turns the
 * driven rollers in phase 3 at the pace of its wheels. Attach copies the built room's references
 * into the component, and OnStart and OnUpdate work from those. Without a car the rollers neither
 * move nor turn.
 */
#include "game/screens/Dynamometer.h"

#include "content/GarageParts.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Rotation.h"
#include "platform/render/Light.h"

namespace Gearmend {

Dynamometer* Dynamometer::Attach(const gm::content::DynamometerParts& parts) {
  if (!parts.root) return nullptr;
  auto* rig = parts.root->AddComponent<Dynamometer>();
  for (size_t w = 0; w < parts.rolls.size(); ++w)
    for (gm::Transform* roller : parts.rolls[w]) rig->rolls[w].elements.emplace_back(roller);
  rig->front = parts.front;
  rig->back = parts.back;
  rig->light = parts.light;
  return rig;
}

bool Dynamometer::Driven(int drivetrain, int wheel) {
  switch (drivetrain) {
    case 0:
      return wheel == 0 || wheel == 3;
    case 1:
      return wheel == 1 || wheel == 2;
    case 2:
      return wheel >= 0 && wheel < 4;
    // An unknown drivetrain drives no wheel, so its rollers stand still.
    default:
      return false;
  }
}

void Dynamometer::OnStart() {
  if (RepairableObject* car = Manager::RepairableObject()) {
    auto place = [](gm::Transform* t, float z) {
      if (!t) return;
      gm::Vector3 p = t->position();
      // Only z changes, so each pair keeps its height and sideways place in the room.
      p.z = z;
      t->SetPosition(p);
    };
    place(front.Get(), car->wheelPositions[0].z);
    place(back.Get(), car->wheelPositions[1].z);
  }
  if (gm::Light* l = light.Get()) l->transform().SetRotation(gm::Rotation::Euler(80, 0, 0));
}

void Dynamometer::OnUpdate() {
  RepairableObject* car = Manager::RepairableObject();
  if (Manager::Phase() != 3 || !car) return;
  float dt = gm::Time::deltaTime();
  int drivetrain = static_cast<int>(car->drivetrain);
  for (int i = 0; i < 4; ++i) {
    if (!Driven(drivetrain, i)) continue;
    float wheelRadius = car->wheels[static_cast<size_t>(i)].scale * 0.5f;
    // Equal surface speed means the smaller roller turns faster: a wheel of scale 0.6 has radius
    // 0.3, so a roller of 0.15 turns twice its angle.
    float angle = car->WheelSpeed * wheelRadius / RollerRadius * dt;
    const auto& elements = rolls[static_cast<size_t>(i)].elements;
    // The first two rollers of a wheel turn one way and the rest the other, so the order Attach
    // stores them in matters.
    for (size_t j = 0; j < elements.size(); ++j)
      if (gm::Transform* roller = elements[j].Get())
        roller->Rotate(gm::Vector3(j < 2 ? -angle : angle, 0, 0), gm::Space::Self);
  }
}

}  // namespace Gearmend
