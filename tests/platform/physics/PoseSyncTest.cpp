/*
 * Counts how many transforms a physics sync reads, and checks that colliders still end up where
 * their transforms put them. Yard builds one scene of static boxes, a kinematic body and a
 * sleeping body; the tests compare the world's running poseReads() count before and after a change
 * and a sync. TopAt then drops a ray on the moved shape, so a sync that saved reads by missing a
 * move would fail on the height.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gm {
namespace {

// Where a downward ray at (x, z) first hits, or -100 when it hits nothing.
float TopAt(float x, float z) {
  RaycastHit hit;
  // The ray starts at y = 20, so shapes must stay below that. The -100 is far under the tops
  // expected here, so a miss cannot pass for a height.
  if (!Physics::Raycast(Ray(Vector3(x, 20, z), Vector3(0, -1, 0)), hit)) return -100;
  return hit.point.y;
}

// Eight unit boxes in a row along x, each under a holder of its own; one kinematic body and one body
// without gravity that is left alone, each with a unit box; an empty shelf at (40, 3, 0); a post 4 high
// under a stand at (60, 0, 0).
struct Yard {
  // Must stay the first member: world is taken from it, and the objects in the initialisers below
  // are created while it exists. Members are built in declaration order.
  Engine engine;
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  std::vector<SceneObject*> holders, boxes;
  Rigidbody* kinematic = nullptr;
  Rigidbody* floating = nullptr;
  SceneObject* floatingChild = nullptr;
  SceneObject* shelf = SceneObject::Create("shelf");
  SceneObject* stand = SceneObject::Create("stand");

  Yard() {
    shelf->transform().SetPosition({40, 3, 0});
    stand->transform().SetPosition({60, 0, 0});
    // Centred on the stand, the post spans y -2 to 2. Turned by 90 degrees about z it lies along
    // x, and its top drops to 0.5, half its width.
    SceneObject::Create("post", &stand->transform())->AddComponent<BoxCollider>()->SetSize({1, 4, 1});
    for (int i = 0; i < 8; ++i) {
      auto* holder = SceneObject::Create("holder");
      holder->transform().SetPosition(Vector3(3.0f * i, 0, 0));
      auto* box = SceneObject::Create("box", &holder->transform());
      box->AddComponent<BoxCollider>();
      holders.push_back(holder);
      boxes.push_back(box);
    }
    auto* k = SceneObject::Create("kinematic");
    k->transform().SetPosition(Vector3(0, 0, 10));
    k->AddComponent<BoxCollider>();
    kinematic = k->AddComponent<Rigidbody>();
    kinematic->SetKinematic(true);
    auto* f = SceneObject::Create("floating");
    f->transform().SetPosition(Vector3(0, 0, 20));
    floating = f->AddComponent<Rigidbody>();
    floating->SetUseGravity(false);
    floatingChild = SceneObject::Create("part", &f->transform());
    floatingChild->AddComponent<BoxCollider>();
    engine.Run(200);  // the floating body falls asleep
  }
  // Reads made by one sync after `change`.
  int64_t ReadsAfter(const std::function<void()>& change) {
    // The first sync takes up whatever was still pending, so that the difference counts only what
    // `change` caused.
    world.SyncTransforms();
    int64_t before = world.poseReads();
    change();
    world.SyncTransforms();
    return world.poseReads() - before;
  }
};

TEST(PoseSyncTest, FramesWhereNothingMovedReadNoTransform) {
  Yard yard;
  ASSERT_TRUE(yard.floating->isSleeping());
  int64_t before = yard.world.poseReads();
  yard.engine.Run(20);
  // The raycast falls between the two readings of the count, so it too must cause no reads when
  // nothing moved.
  EXPECT_FLOAT_EQ(TopAt(0, 0), 0.5f);
  EXPECT_EQ(yard.world.poseReads(), before);
}

// Each change moves one thing; the sync reads that one again (and the simulation follows), not the others.
TEST(PoseSyncTest, AMoveIsReadAgainWhereverItComesFrom) {
  struct Case {
    const char* name;
    std::function<void(Yard&)> change;
    float x, z, top;  // where the moved shape's top is then
  };
  // Except for the post and the scaled box, top is the new centre height plus 0.5. With holder 2
  // at local (6, 0, 0) under the shelf at (40, 3, 0), its box comes to x = 46 with its top at 3.5.
  // Scaled by 4 in y, the box reaches 2 above its unmoved centre.
  const Case cases[] = {
      {"the collider's own transform",
       [](Yard& y) {
         y.boxes[2]->transform().SetLocalPosition({0, 1, 0});
       },
       6, 0, 1.5f},
      {"its parent",
       [](Yard& y) {
         y.holders[2]->transform().SetPosition({6, 2, 0});
       },
       6, 0, 2.5f},
      {"its parent turned",
       [](Yard& y) {
         y.stand->transform().SetLocalEulerAngles({0, 0, 90});
       },
       60, 0, 0.5f},
      {"its parent turned on itself",
       [](Yard& y) {
         y.stand->transform().Rotate({0, 0, 90});
       },
       60, 0, 0.5f},
      {"its parent's scale",
       [](Yard& y) {
         y.holders[2]->transform().SetLocalScale({1, 4, 1});
       },
       6, 0, 2},
      {"its parent put under another, local pose kept",
       [](Yard& y) { y.holders[2]->transform().SetParent(&y.shelf->transform(), false); }, 46, 0, 3.5f},
      {"a new parent, local pose kept",
       [](Yard& y) { y.boxes[2]->transform().SetParent(&y.shelf->transform(), false); }, 40, 0, 3.5f},
      {"a kinematic body teleported",
       [](Yard& y) {
         y.kinematic->transform().SetPosition({0, 3, 10});
       },
       0, 10, 3.5f},
      {"a part moved inside a resting body",
       [](Yard& y) {
         y.floatingChild->transform().SetLocalPosition({0, 2, 0});
       },
       0, 20, 2.5f},
      {"a resting body moved by game code",
       [](Yard& y) {
         y.floating->transform().SetPosition({0, -2, 20});
       },
       0, 20, -1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new yard for each case, so no earlier change adds reads or leaves a shape under the ray.
    Yard yard;
    int64_t reads = yard.ReadsAfter([&] { c.change(yard); });
    EXPECT_GT(reads, 0);
    EXPECT_LE(reads, 3) << "one thing moved: its scale, pose or place in its body";
    EXPECT_FLOAT_EQ(TopAt(c.x, c.z), c.top);
    int64_t settled = yard.world.poseReads();
    yard.world.SyncTransforms();
    EXPECT_EQ(yard.world.poseReads(), settled) << "read once, then left alone";
  }
}

TEST(PoseSyncTest, ReadsGrowWithWhatMovedNotWithWhatIsThere) {
  Yard yard;
  int64_t one = yard.ReadsAfter([&] { yard.holders[1]->transform().SetPosition({3, 1, 0}); });
  int64_t another = yard.ReadsAfter([&] { yard.holders[6]->transform().SetPosition({18, 1, 0}); });
  // Holders 1 and 6 already stand at y = 1, so this lifts their boxes' tops to 2.5 and the others'
  // from 0.5 to 1.5.
  int64_t all = yard.ReadsAfter([&] {
    for (SceneObject* h : yard.holders) h->transform().Translate({0, 1, 0});
  });
  EXPECT_GT(one, 0);
  EXPECT_EQ(another, one);
  // An exact multiple: the cost is per moved object, with no fixed part per sync.
  EXPECT_EQ(all, one * 8);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(TopAt(3.0f * i, 0), i == 1 || i == 6 ? 2.5f : 1.5f) << i;
}

TEST(PoseSyncTest, TheStraightforwardFormReadsEveryTransformInEverySync) {
  Engine::Options o;
  o.straightforward = true;
  Engine engine(o);
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  for (int i = 0; i < 5; ++i) SceneObject::Create("box")->AddComponent<SphereCollider>();
  // Uses up the reads owed to creating the spheres. Nothing moves before the second sync, so its
  // reads come from the option alone.
  world.SyncTransforms();
  int64_t before = world.poseReads();
  world.SyncTransforms();
  EXPECT_EQ(world.poseReads() - before, 10) << "scale and pose of each of the five";
}

}  // namespace
}  // namespace gm
