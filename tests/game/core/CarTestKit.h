#pragma once
// Cars with known bodies for the car and painter tests: a box whose six faces are grids of their own (so
// the edges carry vertices that share a position), four wheel markers at the arches as the last children
// and a collider of the authored shape.
#include <memory>
#include <string>

#include "game/core/RepairableObject.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Gearmend::test {

struct TestCar {
  gm::Vector3 center{0, 0.8f, 0};
  gm::Vector3 half{0.9f, 0.6f, 2.0f};
  int cells = 8;  // grid cells along each edge of a face
  float roofY = 1.25f;
  bool polishOnlyPaintableMesh = false;
  bool wheelChangeAvailable = false;
  bool roofPaintingAvailable = true;
  float overridedMinStagePrecision = 0;
  int power = 100;
  Drivetrain drivetrain = Drivetrain::FWD;
};

// Sub-mesh 0 (paint) holds every face but the bottom, sub-mesh 1 (trim) the bottom.
std::shared_ptr<gm::Mesh> BoxBody(const TestCar& car);
// The paint material shared by the test cars.
const std::shared_ptr<gm::Material>& TestPaint();
// Builds the car (active) and returns its component.
RepairableObject* BuildTestCar(const TestCar& car, gm::Transform* parent = nullptr);
// Registers "Cars/<name>/car" and "Cars/<name>/views" (viewpoints looking at the car's corners and roof).
void RegisterTestCar(const std::string& name, const TestCar& car);

}  // namespace Gearmend::test
