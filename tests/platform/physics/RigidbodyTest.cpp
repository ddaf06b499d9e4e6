/*
 * Tests how bodies and transforms drive each other over time: game code moves kinematic bodies,
 * the simulation moves dynamic ones, and the two must agree after a release, a teleport or a
 * change of parent. MakeGround and MakeBody supply simple shapes, engine.Run advances the scene at
 * 60 steps to the second, and rays read back which collider and body the world holds at a place.
 * The last tests cover the world's object counts and the repeatability of a falling pile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gm {
namespace {

// A 10 x 1 x 10 floor whose top is at y = 0.
BoxCollider* MakeGround() {
  auto* o = SceneObject::Create("ground");
  o->transform().SetPosition(Vector3(0, -0.5f, 0));
  auto* c = o->AddComponent<BoxCollider>();
  c->SetSize(Vector3(10, 1, 10));
  return c;
}

// A 0.2 box with a body, like a released screw.
Rigidbody* MakeBody(const char* name, Vector3 position, bool kinematic) {
  auto* o = SceneObject::Create(name);
  o->transform().SetPosition(position);
  o->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
  auto* rb = o->AddComponent<Rigidbody>();
  // Set before a step can run, so a body meant to be held does not begin to fall.
  rb->SetKinematic(kinematic);
  return rb;
}

TEST(RigidbodyTest, KinematicBodyHoldsAndFollowsThenFallsFromWhereItIsWhenReleased) {
  Engine engine;
  BoxCollider* ground = MakeGround();
  Rigidbody* screw = MakeBody("screw", Vector3(0, 2, 0), true);
  engine.Run(30);
  EXPECT_EQ(screw->transform().position(), Vector3(0, 2, 0));
  EXPECT_EQ(engine.System<PhysicsWorld>().dynamicBodyCount(), 0);

  screw->transform().SetPosition(Vector3(1, 3, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(1, 10, 0), Vector3(0, -1, 0)), hit));
  EXPECT_EQ(hit.rigidbody, screw);
  EXPECT_NEAR(hit.point.y, 3.1f, 1e-4) << "the kinematic body follows its transform";
  engine.Run(30);
  EXPECT_EQ(screw->transform().position(), Vector3(1, 3, 0));

  screw->SetKinematic(false);
  engine.Run(30);  // half a second of free fall
  EXPECT_NEAR(screw->transform().position().x, 1, 1e-4);
  // The drop is 0.5 * 9.81 * 0.25 = 1.23, so y is about 1.77. The tolerance leaves room for moving
  // in steps, which differs a little from the exact curve.
  EXPECT_NEAR(screw->transform().position().y, 3 - 0.5f * 9.81f * 0.25f, 0.05f);
  EXPECT_NEAR(screw->velocity().y, -9.81f * 0.5f, 0.1f);

  engine.Run(240);  // lands and comes to rest on the floor
  EXPECT_NEAR(screw->transform().position().y, 0.1f, 0.02f);
  EXPECT_NEAR(screw->velocity().y, 0, 0.05f);
  EXPECT_TRUE(screw->isSleeping());

  // Taking the floor away wakes the resting body.
  ground->SetEnabled(false);
  // Half a second of falling takes it about 1.2 down from 0.1, well past the limit below. A body
  // left asleep would stay hanging in the air.
  engine.Run(30);
  EXPECT_LT(screw->transform().position().y, -0.5f);

  // Made kinematic again, it stops where it is.
  screw->SetKinematic(true);
  // Read after the switch and compared exactly below, so even a small drift from leftover velocity
  // or gravity would fail.
  Vector3 held = screw->transform().position();
  engine.Run(10);
  EXPECT_EQ(screw->transform().position(), held);
}

TEST(RigidbodyTest, DynamicBodyCarriesChildCollidersAndHonoursVelocityAndGravityFlag) {
  Engine engine;
  auto* o = SceneObject::Create("cart");
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity(Vector3(1, 0, 0));
  auto* child = SceneObject::Create("wheel", &o->transform());
  child->transform().SetLocalPosition(Vector3(0, 0, 2));
  child->SetLayer(8);
  auto* wheel = child->AddComponent<SphereCollider>();
  o->AddComponent<BoxCollider>();

  engine.Run(60);
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3);
  EXPECT_NEAR(o->transform().position().y, 0, 1e-6) << "no gravity";
  EXPECT_NEAR(child->transform().position().z, 2, 1e-4);

  RaycastHit hit;
  // Aimed at z = 2, where only the wheel is, as the cart's own unit box ends at z = 0.5. Masking
  // out the wheel's layer therefore leaves nothing to hit.
  Ray down(Vector3(1, 5, 2), Vector3(0, -1, 0));
  ASSERT_TRUE(Physics::Raycast(down, hit));
  EXPECT_EQ(hit.collider, wheel);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
  EXPECT_FALSE(Physics::Raycast(down, 10, ~LayerMask::Bit(8), hit)) << "the child's own layer decides";

  // Moved and pushed by game code mid-run: it carries on from there.
  o->transform().SetPosition(Vector3(5, 0, 0));
  rb->SetVelocity(Vector3(0, 0, -1));
  engine.Run(60);
  EXPECT_NEAR(glm::distance(o->transform().position(), Vector3(5, 0, -1)), 0, 1e-3);
  EXPECT_NEAR(glm::distance(rb->velocity(), Vector3(0, 0, -1)), 0, 1e-4);

  // A child's shape changing mid-run rebuilds the body's shape.
  wheel->SetRadius(1);
  engine.Step();
  // The wheel sits 2 along z from the cart, which had come to z = -1, so it is near z = 1. The
  // step moves it on by 1/60, leaving the ray slightly off centre: the surface there is at sqrt(1
  // - 0.0167 * 0.0167) = 0.9999, within the tolerance.
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(5, 5, 1), Vector3(0, -1, 0)), hit));
  EXPECT_EQ(hit.collider, wheel);
  EXPECT_NEAR(hit.point.y, 1, 1e-3);

  rb->SetUseGravity(true);
  engine.Run(30);
  EXPECT_LT(o->transform().position().y, -1);
}

// A collider belongs to the body above it in the hierarchy, whenever it moves there or away.
TEST(RigidbodyTest, AColliderJoinsAndLeavesABodyAsItMovesInTheHierarchy) {
  Engine engine;
  auto* cart = SceneObject::Create("cart");
  auto* rb = cart->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  cart->AddComponent<BoxCollider>();
  auto* loose = SceneObject::Create("loose");
  loose->transform().SetPosition(Vector3(0, 0, 3));
  loose->AddComponent<SphereCollider>()->SetRadius(0.5f);
  RaycastHit hit;
  // Built from the sphere's present position at each call, so the ray follows it as it is carried.
  auto down = [&] { return Ray(loose->transform().position() + Vector3(0, 5, 0), Vector3(0, -1, 0)); };
  engine.Step();
  ASSERT_TRUE(Physics::Raycast(down(), hit));
  EXPECT_EQ(hit.rigidbody, nullptr);

  loose->transform().SetParent(&cart->transform());
  rb->SetVelocity(Vector3(1, 0, 0));
  engine.Run(60);
  EXPECT_NEAR(loose->transform().position().x, 1, 1e-3);
  ASSERT_TRUE(Physics::Raycast(down(), hit));
  EXPECT_EQ(hit.rigidbody, rb);

  loose->transform().SetParent(nullptr);
  // The cart keeps its velocity during these steps, so a sphere still attached would move on from
  // x = 1.
  engine.Run(30);
  EXPECT_NEAR(loose->transform().position().x, 1, 1e-3) << "no longer carried";
  ASSERT_TRUE(Physics::Raycast(down(), hit));
  EXPECT_EQ(hit.rigidbody, nullptr);

  // A body added above it later takes it too.
  auto* holder = SceneObject::Create("holder");
  loose->transform().SetParent(&holder->transform());
  // Lets the world take the collider in without a body first, so that the body then arrives above
  // a collider already held.
  engine.Step();
  auto* second = holder->AddComponent<Rigidbody>();
  second->SetUseGravity(false);
  engine.Step();
  ASSERT_TRUE(Physics::Raycast(down(), hit));
  EXPECT_EQ(hit.rigidbody, second);
}

TEST(RigidbodyTest, DestroyingOrDisablingRemovesWhatTheSimulationHeld) {
  Engine engine;
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  MakeGround();
  Rigidbody* a = MakeBody("a", Vector3(0, 1, 0), false);
  Rigidbody* b = MakeBody("b", Vector3(2, 1, 0), false);
  engine.Step();
  EXPECT_EQ(world.dynamicBodyCount(), 2);
  // The ground and the two boxes. The ground has no body, so it does not count as dynamic.
  EXPECT_EQ(world.collisionObjectCount(), 3);

  SceneObject::Destroy(&a->sceneObject());
  engine.Step();
  EXPECT_EQ(world.dynamicBodyCount(), 1);
  EXPECT_EQ(world.collisionObjectCount(), 2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), hit));
  EXPECT_EQ(hit.collider->Name(), "ground");

  // Without its body the collider stays as a static shape where the body left it.
  b->SetEnabled(false);
  engine.Step();
  EXPECT_EQ(world.dynamicBodyCount(), 0);
  // Unchanged by disabling the body: b's collider still counts as an object, only no longer a
  // dynamic one.
  EXPECT_EQ(world.collisionObjectCount(), 2);
  Vector3 rest = b->transform().position();
  engine.Run(10);
  EXPECT_EQ(b->transform().position(), rest);
}

std::vector<Vector3> DropPile() {
  Engine engine;
  MakeGround();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 6; ++i) {
    // Sideways offsets and growing turns make the pieces land unevenly instead of as a straight
    // stack, so the result depends on many contacts.
    Rigidbody* rb = MakeBody("piece", Vector3(0.05f * i, 0.5f + 0.25f * i, 0.03f * i), false);
    rb->transform().SetRotation(Rotation::Euler(10.0f * i, 20.0f * i, 0));
    bodies.push_back(rb);
  }
  engine.Run(120);
  std::vector<Vector3> out;
  for (Rigidbody* rb : bodies) {
    // Each body adds its position and then its angles, so entry 0 is the first piece's position.
    // The values are copied out before the engine ends with this function.
    out.push_back(rb->transform().position());
    out.push_back(rb->transform().eulerAngles());
  }
  return out;
}

TEST(RigidbodyTest, SameSceneGivesTheSameResult) {
  // Each call builds and ends its own engine, so the second run starts from a new world rather
  // than from what the first left.
  std::vector<Vector3> first = DropPile();
  std::vector<Vector3> second = DropPile();
  // Compared exactly, without a tolerance: the smallest difference in one coordinate or angle
  // fails.
  EXPECT_EQ(first, second);
  EXPECT_GT(first[0].y, 0) << "the pile rests on the floor";
}

}  // namespace
}  // namespace gm
