/*
 * Checks in which order the engine calls components during a frame, and what happens when objects
 * are created, deactivated, destroyed or moved in the hierarchy meanwhile. Recorder components
 * append each call to one global journal, which the tests compare after stepping the engine by
 * hand. Since the journal outlives a single test, it is cleared before a run and often again after
 * the setup, so that only the frames of interest remain. A longer scripted scene is run under both
 * frame loop modes and must give the same journal, and a last test checks that a new Engine resets
 * the static clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace gm {
namespace {

std::vector<std::string> journal;

// Overrides every callback used here, so the journal shows the complete life of a component. The
// tag tells instances apart, as in "A:start".
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  void OnCreate() override { journal.push_back(tag_ + ":create"); }
  void OnEnable() override { journal.push_back(tag_ + ":enable"); }
  void OnStart() override { journal.push_back(tag_ + ":start"); }
  void OnUpdate() override { journal.push_back(tag_ + ":update"); }
  void OnLateUpdate() override { journal.push_back(tag_ + ":late"); }
  void OnDisable() override { journal.push_back(tag_ + ":disable"); }
  void OnDestroy() override { journal.push_back(tag_ + ":destroy"); }

 private:
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The engine member is built before SetUp runs, so each test begins with a new engine and an
  // empty journal, whatever the test before it left behind.
  void SetUp() override { journal.clear(); }
  Engine engine;
};

TEST_F(LifecycleTest, FrameOrderFollowsCreationOrderAndPhases) {
  auto* a = SceneObject::Create("a");
  a->AddComponent<Recorder>("A");
  auto* b = SceneObject::Create("b");
  b->AddComponent<Recorder>("B");
  // Create and enable have already run inside AddComponent, before any step. Start has to wait for
  // the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:create", "A:enable", "B:create", "B:enable"}));
  journal.clear();
  // In the first frame both starts come before any update, and both updates before any late
  // update. Within a phase the creation order holds.
  engine.Step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"A:start", "B:start", "A:update", "B:update", "A:late", "B:late"}));
  journal.clear();
  // The second frame has no start entries, because start runs once per component.
  engine.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:update", "B:update", "A:late", "B:late"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
  auto* parent = SceneObject::Create("parent");
  // Must come before the component is added: on an active object, create and enable would run at
  // once.
  parent->SetActive(false);
  auto* child = SceneObject::Create("child", &parent->transform());
  child->AddComponent<Recorder>("C");
  engine.Step();
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // Create and enable run inside SetActive itself. Start is absent because no step follows.
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"C:create", "C:enable"}));
  parent->SetActive(false);
  EXPECT_EQ(journal.back(), "C:disable");
}

TEST_F(LifecycleTest, DeferredDestroyRunsAtEndOfFrameAndNullsRefs) {
  auto* o = SceneObject::Create("doomed");
  auto* r = o->AddComponent<Recorder>("D");
  // The refs can be tested after the objects are gone, when the raw pointers o and r may no longer
  // be used.
  Ref<SceneObject> objRef(o);
  Ref<Recorder> compRef(r);
  engine.Step();
  journal.clear();
  SceneObject::Destroy(o);
  EXPECT_TRUE(objRef);  // still there until the frame ends
  EXPECT_TRUE(compRef);
  engine.Step();
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  // Marked during the frame: no more update, then disable and destroy at its end.
  EXPECT_EQ(journal, (std::vector<std::string>{"D:disable", "D:destroy"}));
}

TEST_F(LifecycleTest, DestroyImmediateAndComponentDestroy) {
  auto* o = SceneObject::Create("o");
  auto* child = SceneObject::Create("child", &o->transform());
  Ref<SceneObject> childRef(child);
  auto* r = o->AddComponent<Recorder>("R");
  Ref<Recorder> rRef(r);
  SceneObject::Destroy(r);
  // Destroying a component is deferred like destroying an object, so it takes this step for the
  // ref to turn null. The object itself stays.
  engine.Step();
  EXPECT_FALSE(rRef);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  // Takes effect without a step, and takes the child along with its parent.
  SceneObject::DestroyImmediate(o);
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(engine.RootObjects().empty());
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  class Spawner : public Component {
   public:
    void OnUpdate() override {
      // The guard keeps the later frame from adding a second Recorder, which would put extra
      // entries into the journal.
      if (!spawned) {
        spawned = true;
        sceneObject().AddComponent<Recorder>("N");
      }
    }
    bool spawned = false;
  };
  SceneObject::Create("s")->AddComponent<Spawner>();
  engine.Step();
  // The component was added during the update phase, yet it gets no late update in that frame,
  // since it has not been started.
  EXPECT_EQ(journal, (std::vector<std::string>{"N:create", "N:enable"}));
  journal.clear();
  engine.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"N:start", "N:update", "N:late"}));
}

TEST_F(LifecycleTest, HierarchyPoseAndSiblings) {
  auto* root = SceneObject::Create("root");
  root->transform().SetPosition({1, 0, 0});
  root->transform().SetEulerAngles({0, 90, 0});
  auto* child = SceneObject::Create("child");
  child->transform().SetPosition({1, 0, 1});
  // True keeps the world pose and recomputes the local one. The root is at (1, 0, 0) and the child
  // at (1, 0, 1), so the offset to convert is (0, 0, 1).
  child->transform().SetParent(&root->transform(), true);
  Vector3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.z, 1, 1e-5);
  // Local pose is now in the parent's turned frame: world +z offset is local -x.
  EXPECT_NEAR(child->transform().localPosition().x, -1, 1e-5);

  auto* other = SceneObject::Create("other");
  other->transform().SetLocalPosition({0, 2, 0});
  // False keeps the local pose instead, so y stays 2 and the world pose follows from the new
  // parent.
  other->transform().SetParent(&root->transform(), false);
  EXPECT_NEAR(other->transform().localPosition().y, 2, 1e-5);
  EXPECT_EQ(root->transform().GetChild(1), &other->transform());
  // The children were child, other. Now other has index 0 and child moves to 1.
  other->transform().SetAsFirstSibling();
  EXPECT_EQ(root->transform().GetChild(0), &other->transform());
  EXPECT_EQ(child->transform().GetSiblingIndex(), 1);
  EXPECT_EQ(root->transform().Find("child"), &child->transform());
  EXPECT_EQ(root->transform().Find("missing"), nullptr);
  // A parent cannot move under its own child.
  root->transform().SetParent(&child->transform());
  // The request would have closed a loop in the hierarchy. It is ignored and the root keeps having
  // no parent.
  EXPECT_EQ(root->transform().parent(), nullptr);
}

// Components that override only some of the calls, and ones that change the scene from their calls.
class LateOnly : public Component {
 public:
  explicit LateOnly(std::string tag) : tag_(std::move(tag)) {}
  void OnStart() override { journal.push_back(tag_ + ":start"); }
  void OnLateUpdate() override { journal.push_back(tag_ + ":late"); }

 private:
  std::string tag_;
};
// Adds a component while the engine is still going through the components to start. The new one
// must wait for the next frame.
class StartOnly : public Component {
 public:
  void OnStart() override {
    journal.push_back("startonly:start");
    sceneObject().AddComponent<Recorder>("fromStart");
  }
};
// Changes the scene from inside the update phase, on fixed frames: it spawns an object on frame 0,
// removes one and disables a component on frame 1, and destroys itself on frame 3.
class Meddler : public Component {
 public:
  SceneObject* victim = nullptr;
  Component* disableOnce = nullptr;
  int frames = 0;
  void OnUpdate() override {
    journal.push_back("meddler:update" + std::to_string(frames));
    if (frames == 0) SceneObject::Create("spawned")->AddComponent<Recorder>("spawned");
    // In the scripted run the victim was created before this component and has already been
    // updated in this frame. The component disabled on the next line comes later in the order and
    // so loses its update in this same frame.
    if (frames == 1 && victim) SceneObject::DestroyImmediate(victim);
    if (frames == 1 && disableOnce) disableOnce->SetEnabled(false);
    if (frames == 3) {
      // Has to come before the destroy call, because the member is gone afterwards.
      ++frames;
      SceneObject::DestroyImmediate(this);  // gone now: touch nothing of this after
      return;
    }
    ++frames;
  }
};

// What one scripted run of the frame loop calls, in order.
std::vector<std::string> LoopJournal(bool straightforward) {
  // Both runs write to the same global journal, so each one begins by emptying it.
  journal.clear();
  Engine::Options o;
  o.straightforward = straightforward;
  Engine engine(o);
  auto* a = SceneObject::Create("a");
  a->AddComponent<Recorder>("A");
  a->AddComponent<LateOnly>("lateA");
  auto* victim = SceneObject::Create("victim");
  victim->AddComponent<Recorder>("V");
  auto* meddler = SceneObject::Create("m")->AddComponent<Meddler>();
  meddler->victim = victim;
  auto* b = SceneObject::Create("b");
  Recorder* rb = b->AddComponent<Recorder>("B");
  meddler->disableOnce = rb;
  b->AddComponent<StartOnly>();
  auto* sleeper = SceneObject::Create("sleeper");
  sleeper->SetActive(false);
  // Added to an inactive object, so nothing is recorded for S until frame 3 activates it.
  sleeper->AddComponent<Recorder>("S");
  for (int frame = 0; frame < 7; ++frame) {
    // These markers separate the frames in the journal, and the test reads the frame numbers back
    // from them.
    journal.push_back("frame " + std::to_string(frame));
    if (frame == 3) sleeper->SetActive(true);
    if (frame == 4) rb->SetEnabled(true);
    if (frame == 5) a->AddComponent<LateOnly>("lateA2");
    engine.Step();
  }
  // The copy is made before the local engine is destroyed, so calls made during its teardown are
  // not in the result.
  return journal;
}

// The engine walks short lists (not yet started, updated, late-updated) instead of every component; the
// calls come out as the walk over every component makes them, whatever the components do meanwhile.
TEST(EngineFrameLists, CallTheComponentsAsTheWalkOverEveryComponentDoes) {
  const std::vector<std::string> lists = LoopJournal(false), walk = LoopJournal(true);
  EXPECT_EQ(lists, walk);
  // The run does what it is meant to: late starters, re-enabled and late-only components are called.
  for (const char* expected :
       {"S:update", "fromStart:update", "spawned:late", "lateA2:late", "meddler:update3"})
    EXPECT_NE(std::find(walk.begin(), walk.end(), expected), walk.end()) << expected;
  // B is updated on frame 0, disabled on frame 1 before its turn, and enabled again before the
  // step of frame 4.
  EXPECT_EQ(std::count(walk.begin(), walk.end(), "B:update"), 1 + 3);  // frames 0, 4, 5, 6
  // Components added during a frame's calls start in the next frame.
  auto frameOf = [&walk](const std::string& entry) {
    // Finds the entry, then keeps the number of the last marker before it. The result is -1 for an
    // entry ahead of the first marker and -2 for an entry that is missing.
    auto it = std::find(walk.begin(), walk.end(), entry);
    int frame = -1;
    for (auto f = walk.begin(); f != it; ++f)
      if (f->rfind("frame ", 0) == 0) frame = std::stoi(f->substr(6));
    return it == walk.end() ? -2 : frame;
  };
  EXPECT_EQ(frameOf("startonly:start"), 0);
  EXPECT_EQ(frameOf("fromStart:start"), 1);
  EXPECT_EQ(frameOf("spawned:start"), 1);
  // S was activated between two steps, not during one, so it starts in the very next step.
  EXPECT_EQ(frameOf("S:start"), 3);
}

TEST(EngineStatics, EachEngineStartsFromACleanSlate) {
  {
    // The inner scope ends this engine before the second one is built.
    Engine first;
    Time::setTimeScale(0.5f);
    first.Run(10);
    EXPECT_EQ(Time::frameCount(), 10);
  }
  Engine second;
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // 120 frames at 60 per second give 2.0 s at full scale. A leftover scale of 0.5 would give 1.0.
  second.Run(120);
  EXPECT_NEAR(Time::time(), 2.0, 1e-6);
}

}  // namespace
}  // namespace gm
