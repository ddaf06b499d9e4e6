#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/LookupCache.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/RoutineScheduler.h"

namespace gm {

class SceneObject;
class Component;

// One run of the engine: the objects, the frame loop and its systems. One engine is current at a time;
// creating one resets all class-wide state, so every run starts from a clean slate.
class Engine {
 public:
  struct Options {
    bool headless = true;
    int fps = 60;       // fixed step when headless
    uint64_t seed = 0;  // the Random generator's seed
    int width = 1080;
    int height = 1920;
    // The plain per-frame forms kept as the baseline for comparison: scene walks in place of the engine's
    // registries, the silhouette drawn in full. Results are the same either way.
    bool straightforward = false;
  };

  Engine();
  explicit Engine(const Options& options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  // Runs one frame. Headless: advances the fixed step; otherwise delta is the real time since the last frame.
  void Step();
  void Step(double deltaSeconds);
  void Run(int frames);

  const Options& options() const { return options_; }
  bool headless() const { return options_.headless; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void SetScreenSize(int width, int height);
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Application state broadcast to every component.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  void Quit();  // calls OnApplicationQuit and asks the loop to stop
  bool quitRequested() const { return quitRequested_; }

  RoutineScheduler& Routines() { return routines_; }
  // A routine not owned by any component.
  RoutineHandle StartRoutine(Routine r) { return routines_.Start(std::move(r), nullptr); }

  template <class T>
  T& System() {
    for (auto& [type, s] : systems_)
      if (type == std::type_index(typeid(T))) return static_cast<T&>(*s);
    auto s = std::make_unique<T>();
    T& ref = *s;
    systems_.emplace_back(std::type_index(typeid(T)), std::move(s));
    return ref;
  }
  template <class T>
  T* FindSystem() {
    for (auto& [type, s] : systems_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
    return nullptr;
  }

  // Objects whose parent is null, in creation order (scenes filter them by handle).
  const std::vector<SceneObject*>& RootObjects() const { return roots_; }
  std::vector<SceneObject*> AllObjects() const;
  int activeSceneHandle() const { return activeScene_; }
  void SetActiveSceneHandle(int handle) { activeScene_ = handle; }

  // Bumped whenever an object joins, leaves or moves in the hierarchy, so registries can keep their order.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void HierarchyChanged() {
    ++hierarchyVersion_;
    Object::LookupChanged();
  }
  // Where an object stands in a depth-first walk from the roots (root index, then sibling indices).
  std::vector<int> TreePath(const SceneObject* o) const;

  // Kept answers of SceneObject::Find and of the interface's element lookup (unused in the straightforward
  // form, which walks the scene every time).
  LookupCache& ObjectLookups() { return objectLookups_; }
  LookupCache& ElementLookups() { return elementLookups_; }

  // Destroys every object of a scene at once (scene unload).
  void DestroySceneObjects(int sceneHandle);

  // Internal to core.
  SceneObject* NewObject(std::string name);
  void RegisterComponent(Component* c);
  void QueueDestroy(Object* o);
  void DestroyNow(Object* o);
  void AddRoot(SceneObject* o);
  void RemoveRoot(SceneObject* o);
  int RootIndex(const SceneObject* o) const;
  void MoveRoot(SceneObject* o, int index);

 private:
  enum ListId { kAll, kUnstarted, kUpdated, kLateUpdated, kLists };
  void DestroyObjectTree(SceneObject* o);
  void RunDeferredDestroys();
  template <class F>
  void ForEachSystem(F f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i].second);
  }
  template <class F>
  void ForEachLiveComponent(F f);
  template <class F>
  void ForEachLiveIn(ListId id, F f);

  Options options_;
  int width_, height_;
  int targetFrameRate_ = -1;
  bool quitRequested_ = false;
  uint64_t hierarchyVersion_ = 0;
  int activeScene_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  // Components in creation order, each knowing its index (Component::slots_), so a destroyed one is
  // blanked at once; blanks are compacted at the end of a frame. The frame loop walks the short lists:
  // those not yet started, and those whose update or late update is not the default that does nothing.
  struct ComponentList {
    std::vector<Component*> items;
    bool holes = false;
  };
  void Enlist(ListId id, Component* c);
  void Unlist(ListId id, Component* c);
  void CompactLists();
  ComponentList lists_[kLists];
  std::vector<Component*>& components_ = lists_[kAll].items;
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
  RoutineScheduler routines_;
  LookupCache objectLookups_, elementLookups_;
  Engine* previous_ = nullptr;
};

}  // namespace gm
