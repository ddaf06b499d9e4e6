/*
 * Owns the scene objects and drives each frame in a fixed order. Step advances the clock, pumps
 * queued main-thread work, starts and updates components, resumes routines, runs physics and
 * rendering, and only then destroys what was queued and closes the gaps in the component lists.
 * Those lists share one protocol: Enlist records a component's index in slots_, Unlist blanks that
 * entry without shifting the others, and CompactLists renumbers once no walk is running. Each
 * change to roots_ also goes through HierarchyChanged, so kept lookups and orderings notice it.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Console.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/WallClock.h"

namespace gm {

namespace {
// The innermost live engine. The constructor puts itself here and the destructor restores
// previous_, so nested engines must end in reverse order of creation.
Engine* current = nullptr;
}

Engine* Engine::Current() {
  return current;
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(const Options& options) : options_(options), width_(options.width), height_(options.height) {
  if (options_.fps <= 0) options_.fps = 60;
  previous_ = current;
  // Set before ResetAll, so a reset callback that asks for Current() gets this engine. Seeding
  // comes after the resets, so the run begins from options_.seed whatever a callback did.
  current = this;
  StaticRegistry::ResetAll();
  Random::InitState(options_.seed);
  MainThreadQueue::SetMainThread(std::this_thread::get_id());
  start_ = last_ = std::chrono::steady_clock::now();
}

Engine::~Engine() {
  // Systems hear of the shutdown while the objects still exist.
  ForEachSystem([](EngineSystem& s) { s.OnShutdown(); });
  // A copy, because DestroyObjectTree removes each root from roots_ as it goes.
  std::vector<SceneObject*> roots = roots_;
  for (SceneObject* r : roots) DestroyObjectTree(r);
  objects_.clear();
  // Routines hold frames that may reference systems; systems go last, newest first.
  routines_.Clear();
  // Task coroutines still waiting belong to no one else; nested engines leave them to the outer one.
  if (!previous_) SuspendedTasks::DestroyAll();
  while (!systems_.empty()) systems_.pop_back();
  current = previous_;
}

void Engine::SetScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Engine::Run(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step();
}

void Engine::Step() {
  auto now = std::chrono::steady_clock::now();
  double dt = 1.0 / options_.fps;
  // A real frame is capped at a third of a second, so a 2 s stall advances the game by about 0.333
  // s. Headless at 60 fps, the step is 1/60 s however long the frame took.
  if (!options_.headless) dt = std::clamp(std::chrono::duration<double>(now - last_).count(), 0.0, 1.0 / 3.0);
  last_ = now;
  Step(dt);
}

template <class F>
void Engine::ForEachLiveComponent(F f) {
  ForEachLiveIn(kAll, [&f](Component* c, size_t) { f(c); });
}

template <class F>
void Engine::ForEachLiveIn(ListId id, F f) {
  // Components added meanwhile wait for the next frame; destroyed ones are blanked.
  auto& items = lists_[id].items;
  // The count is taken once, so entries appended by f are not visited. Indexing stays valid if the
  // vector reallocates during the walk, where an iterator would not.
  size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (!c || c->pendingDestroy_ || c->destroyed_ || !c->enableCalled_) continue;
    if (c->object_->pendingDestroy_) continue;
    f(c, i);
  }
}

void Engine::Step(double dt) {
  Time::State& t = Time::Current();
  ForEachSystem([](EngineSystem& s) { s.OnInput(); });

  t.unscaledDeltaTime = dt;
  // With dt 0.02 and timeScale 0.5, time moves by 0.01 while unscaledTime moves by 0.02.
  t.deltaTime = dt * t.timeScale;
  t.unscaledTime += dt;
  t.time += t.deltaTime;
  // Headless runs take real time from the summed steps, so it does not depend on how fast the
  // machine is.
  t.realtime = options_.headless
                   ? t.unscaledTime
                   : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  WallClock::SetRunSeconds(t.realtime);
  t.frameCount += 1;

  MainThreadQueue::Engine().Pump();
  ForEachSystem([](EngineSystem& s) { s.OnPreUpdate(); });

  routines_.SetPhase(RoutineScheduler::kUpdate);
  if (options_.straightforward) {
    ForEachLiveComponent([](Component* c) {
      if (!c->started_) {
        c->started_ = true;
        c->OnStart();
      }
    });
    ForEachLiveComponent([](Component* c) {
      if (c->started_ && c->enableCalled_) c->OnUpdate();
    });
  } else {
    // The same calls in the same order as the walks over every component above, over the short lists.
    ForEachLiveIn(kUnstarted, [this](Component* c, size_t) {
      if (c->started_) return;
      // The flag and the list are settled before OnStart, which may destroy c; nothing reads c
      // afterwards. The update walk comes next, so a component started here also gets its first
      // update in this frame.
      c->started_ = true;
      Unlist(kUnstarted, c);
      c->OnStart();
    });
    ForEachLiveIn(kUpdated, [this](Component* c, size_t i) {
      if (!c->started_ || !c->enableCalled_) return;
      c->OnUpdate();
      // Only read c again while it is still listed: an update may have destroyed it (and freed it).
      if (lists_[kUpdated].items[i] == c && c->noUpdate_) Unlist(kUpdated, c);
    });
  }
  ForEachSystem([](EngineSystem& s) { s.OnUpdate(); });
  routines_.ResumeFrameRoutines();
  if (options_.straightforward) {
    ForEachLiveComponent([](Component* c) {
      if (c->started_ && c->enableCalled_) c->OnLateUpdate();
    });
  } else {
    ForEachLiveIn(kLateUpdated, [this](Component* c, size_t i) {
      if (!c->started_ || !c->enableCalled_) return;
      c->OnLateUpdate();
      if (lists_[kLateUpdated].items[i] == c && c->noLateUpdate_) Unlist(kLateUpdated, c);
    });
  }
  ForEachSystem([](EngineSystem& s) { s.OnPhysics(); });
  ForEachSystem([](EngineSystem& s) { s.OnRender(); });
  routines_.ResumeEndOfFrame();
  ForEachSystem([](EngineSystem& s) { s.OnEndOfFrame(); });
  // Destroys come before compaction, so the blanks they leave are closed in the same frame.
  RunDeferredDestroys();
  CompactLists();
}

void Engine::Enlist(ListId id, Component* c) {
  c->slots_[id] = lists_[id].items.size();
  lists_[id].items.push_back(c);
}

void Engine::Unlist(ListId id, Component* c) {
  size_t& slot = c->slots_[id];
  auto& items = lists_[id].items;
  // The check makes a repeated Unlist harmless: after the first, slot is the largest size_t and
  // fails the bounds test. Blanking instead of erasing keeps the indexes of a walk in progress
  // correct.
  if (slot < items.size() && items[slot] == c) {
    items[slot] = nullptr;
    lists_[id].holes = true;
  }
  slot = static_cast<size_t>(-1);
}

void Engine::CompactLists() {
  // Keeps creation order; untouched lists cost nothing.
  for (int id = 0; id < kLists; ++id) {
    ComponentList& list = lists_[id];
    if (!list.holes) continue;
    list.holes = false;
    size_t w = 0;
    for (size_t r = 0; r < list.items.size(); ++r) {
      // Live entries slide down over the blanks: [A, null, B] becomes [A, B], and B's slot changes
      // from 2 to 1. Without the new slot, a later Unlist would miss B and leave its pointer
      // behind.
      Component* c = list.items[r];
      if (!c) continue;
      list.items[w] = c;
      c->slots_[id] = w;
      ++w;
    }
    list.items.resize(w);
  }
}

void Engine::SetPaused(bool paused) {
  ForEachLiveComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SetFocused(bool focused) {
  ForEachLiveComponent([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::Quit() {
  if (quitRequested_) return;
  // Set before the broadcast, so a handler that calls Quit again returns at once. The frame in
  // progress still completes; Run checks the flag before the next one.
  quitRequested_ = true;
  ForEachLiveComponent([](Component* c) { c->OnApplicationQuit(); });
}

SceneObject* Engine::NewObject(std::string name) {
  auto o = std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
  SceneObject* raw = o.get();
  // A new object starts as a root of the active scene. objects_ owns it, while roots_ holds a
  // plain pointer.
  raw->sceneHandle_ = activeScene_;
  objects_.push_back(std::move(o));
  roots_.push_back(raw);
  HierarchyChanged();
  return raw;
}

std::vector<SceneObject*> Engine::AllObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

void Engine::RegisterComponent(Component* c) {
  for (int id = 0; id < kLists; ++id) Enlist(static_cast<ListId>(id), c);
}

void Engine::AddRoot(SceneObject* o) {
  HierarchyChanged();
  if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}

void Engine::RemoveRoot(SceneObject* o) {
  HierarchyChanged();
  std::erase(roots_, o);
}

// For the third child of the first child of the second root, the loop collects 2 then 0, the root
// index 1 is added, and reversing gives {1, 0, 2}. Comparing such paths element by element gives
// depth-first order. If the topmost object is not in roots_, the first number is roots_.size().
std::vector<int> Engine::TreePath(const SceneObject* o) const {
  std::vector<int> path;
  const SceneObject* top = o;
  for (const SceneObject* p = o; p; p = p->Parent()) {
    top = p;
    if (p->Parent()) path.push_back(p->transform().GetSiblingIndex());
  }
  auto it = std::find(roots_.begin(), roots_.end(), top);
  path.push_back(static_cast<int>(it - roots_.begin()));
  std::reverse(path.begin(), path.end());
  return path;
}

// Counts only roots of the same scene: with scene handles 0, 1, 0 the third root has index 1.
// Gives -1 for an object that is not a root.
int Engine::RootIndex(const SceneObject* o) const {
  int index = 0;
  for (SceneObject* r : roots_) {
    if (r == o) return index;
    if (r->sceneHandle_ == o->sceneHandle_) ++index;
  }
  return -1;
}

void Engine::MoveRoot(SceneObject* o, int index) {
  HierarchyChanged();
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it == roots_.end()) return;
  // The index is counted with o already taken out. Moving A to 1 in A, B, C leaves B, C, finds C
  // at 1 and yields B, A, C. An index that matches no position puts o at the end of roots_.
  roots_.erase(it);
  // Position among the roots of the same scene.
  int seen = 0;
  auto pos = roots_.end();
  for (auto i = roots_.begin(); i != roots_.end(); ++i) {
    if ((*i)->sceneHandle_ != o->sceneHandle_) continue;
    if (seen == index) {
      pos = i;
      break;
    }
    ++seen;
  }
  roots_.insert(pos, o);
}

// Only marks and queues; the object stays allocated until RunDeferredDestroys. The mark already
// makes ForEachLiveIn pass over it, and it keeps a second request from queuing it twice. Null
// fails both casts and is ignored.
void Engine::QueueDestroy(Object* o) {
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (so->destroyed_ || so->pendingDestroy_) return;
    so->pendingDestroy_ = true;
    Object::LookupChanged();
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (c->destroyed_ || c->pendingDestroy_) return;
    if (dynamic_cast<Transform*>(c)) {
      Console::Error("a transform cannot be destroyed; destroy its scene object");
      return;
    }
    c->pendingDestroy_ = true;
  } else {
    return;
  }
  pendingDestroy_.emplace_back(o);
}

void Engine::RunDeferredDestroys() {
  // Destroying may queue more (OnDestroy handlers); those run in the same pass.
  while (!pendingDestroy_.empty()) {
    // The batch is moved out because DestroyNow can append to pendingDestroy_, which would
    // invalidate the loop. The outer loop then picks up the additions.
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : batch)
      if (Object* o = ref.Get()) DestroyNow(o);
  }
}

void Engine::DestroyNow(Object* o) {
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (!so->destroyed_) DestroyObjectTree(so);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (c->destroyed_) return;
    if (dynamic_cast<Transform*>(c)) {
      Console::Error("a transform cannot be destroyed; destroy its scene object");
      return;
    }
    c->RunDestroy();
    // Unlist reads c->slots_, so it must run before the object gives up the component.
    for (int id = 0; id < kLists; ++id) Unlist(static_cast<ListId>(id), c);
    c->object_->RemoveComponent(c);
  }
}

void Engine::DestroyObjectTree(SceneObject* o) {
  if (o->destroyed_) return;
  // Read before anything is torn down, since the loop below needs the state the object had on
  // entry.
  bool wasActive = o->activeInHierarchy();
  // Set before any handler runs, so a handler that destroys this object again returns at the top.
  o->destroyed_ = true;
  Object::LookupChanged();
  // The size is read again on each pass, so components added by a destroy handler are reached too.
  // The transform is left out because the children and the detaching below still need it.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c == o->transform_) continue;
    if (!wasActive) c->enableCalled_ = false;
    c->RunDestroy();
    for (int id = 0; id < kLists; ++id) Unlist(static_cast<ListId>(id), c);
  }
  // A copy, since each child detaches itself from this transform while it is destroyed. An
  // object's own components are therefore destroyed before those of its children.
  std::vector<Transform*> children = o->transform_->children_;
  for (Transform* child : children) DestroyObjectTree(&child->sceneObject());
  o->transform_->DetachFromParent();
  RemoveRoot(o);
  auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
  // Frees o, so it has to be the last use of it.
  if (it != objects_.end()) objects_.erase(it);
}

void Engine::DestroySceneObjects(int sceneHandle) {
  // Collected first, because destroying a tree edits roots_.
  std::vector<SceneObject*> roots;
  for (SceneObject* r : roots_)
    if (r->sceneHandle_ == sceneHandle) roots.push_back(r);
  for (SceneObject* r : roots) DestroyObjectTree(r);
}

}  // namespace gm
