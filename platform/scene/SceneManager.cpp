/*
 * Turns scene requests into builder calls and keeps the list of loaded scenes. LoadSceneAsync and
 * UnloadSceneAsync queue their work, and OnPreUpdate runs it in a later frame through DoLoad and
 * DoUnload; LoadSceneNow calls DoLoad directly. Scenes are told apart by handle, not by build
 * index, so one index can be loaded several times. The engine holds the active handle, which moves
 * as scenes come and go.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace gm {

namespace {
struct Entry {
  std::string name;
  SceneManager::Builder builder;
};
std::map<int, Entry>& Registry() {
  static std::map<int, Entry> registry;
  return registry;
}
}  // namespace

bool Scene::isLoaded() const {
  Engine* e = Engine::Current();
  return e && e->FindSystem<SceneManager>() && e->FindSystem<SceneManager>()->IsLoaded(handle_);
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  if (Engine* e = Engine::Current())
    for (SceneObject* o : e->RootObjects())
      if (o->sceneHandle() == handle_ && !o->IsDestroyed()) out.push_back(o);
  return out;
}

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  Registry()[buildIndex] = Entry{std::move(name), std::move(builder)};
}

bool SceneManager::IsRegistered(int buildIndex) {
  return Registry().count(buildIndex) > 0;
}
int SceneManager::RegisteredCount() {
  return static_cast<int>(Registry().size());
}

SceneManager& SceneManager::Get() {
  return Engine::Current()->System<SceneManager>();
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  AsyncOperation op;
  if (!IsRegistered(buildIndex)) {
    Console::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    op.Complete();
    return op;
  }
  requests_.push_back(Request{true, buildIndex, 0, mode, Time::frameCount(), op});
  return op;
}

AsyncOperation SceneManager::UnloadSceneAsync(int buildIndex) {
  // When the index is loaded more than once this picks the oldest. When it is not loaded, an
  // invalid scene goes on and ends in the warning below.
  return UnloadSceneAsync(GetSceneByBuildIndex(buildIndex));
}

AsyncOperation SceneManager::UnloadSceneAsync(const Scene& scene) {
  AsyncOperation op;
  if (!scene.IsValid() || !IsLoaded(scene.handle())) {
    Console::Warning("UnloadSceneAsync: scene is not loaded");
    op.Complete();
    return op;
  }
  requests_.push_back(
      Request{false, scene.buildIndex(), scene.handle(), LoadSceneMode::Additive, Time::frameCount(), op});
  return op;
}

Scene SceneManager::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
  if (!IsRegistered(buildIndex)) {
    Console::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    return {};
  }
  return DoLoad(buildIndex, mode);
}

void SceneManager::OnPreUpdate() {
  int64_t frame = Time::frameCount();
  // Requests from this frame (including those made by completions below) wait for the next.
  std::vector<Request> due;
  std::vector<Request> later;
  for (auto& r : requests_) (r.frame < frame ? due : later).push_back(r);
  // Replaced before the loop, as builders, event handlers and completions may push new requests
  // while due is walked.
  requests_ = std::move(later);
  for (auto& r : due) {
    if (r.load)
      DoLoad(r.buildIndex, r.mode);
    else
      DoUnload(r.handle);
    // Completed after the work, so a waiter finds the scene list up to date. A second unload of
    // the same scene does nothing but still completes.
    r.op.Complete();
  }
}

Scene SceneManager::DoLoad(int buildIndex, LoadSceneMode mode) {
  Engine& engine = *Engine::Current();
  if (mode == LoadSceneMode::Single) {
    // DoUnload erases from loaded_, so the loop walks a copy.
    auto loaded = loaded_;
    for (auto& s : loaded) DoUnload(s.handle());
    engine.DestroySceneObjects(Scene::kDefaultHandle);
  }
  // Both ways in check the registration first, since operator[] would insert an empty entry. Map
  // nodes do not move, so the reference holds while the builder registers other scenes.
  const Entry& entry = Registry()[buildIndex];
  Scene scene(nextHandle_++, buildIndex, entry.name);
  // Listed before the builder runs, so isLoaded is already true inside it.
  loaded_.push_back(scene);
  int previous = engine.activeSceneHandle();
  engine.SetActiveSceneHandle(scene.handle());
  if (entry.builder) entry.builder(scene);
  // With handle 3 active, an additive load of handle 4 makes 4 active while its builder runs, then
  // 3 again. If 3 is not in the list, 4 stays active.
  bool becomeActive = mode == LoadSceneMode::Single || !IsLoaded(previous);
  engine.SetActiveSceneHandle(becomeActive ? scene.handle() : previous);
  sceneLoaded.Raise(scene, mode);
  return scene;
}

void SceneManager::DoUnload(int handle) {
  auto it =
      std::find_if(loaded_.begin(), loaded_.end(), [handle](const Scene& s) { return s.handle() == handle; });
  if (it == loaded_.end()) return;
  // Copied and removed first, so handlers of sceneUnloaded get a usable value and IsLoaded no
  // longer finds it.
  Scene scene = *it;
  loaded_.erase(it);
  Engine& engine = *Engine::Current();
  engine.DestroySceneObjects(handle);
  // The oldest scene still loaded takes over, or the default handle when none is left.
  if (engine.activeSceneHandle() == handle)
    engine.SetActiveSceneHandle(loaded_.empty() ? Scene::kDefaultHandle : loaded_.front().handle());
  sceneUnloaded.Raise(scene);
}

Scene SceneManager::GetActiveScene() const {
  int h = Engine::Current()->activeSceneHandle();
  Scene s = GetSceneByHandle(h);
  // The fallback passes IsValid, as its handle 0 is not kInvalid, but has no name and build index
  // -1.
  return s.IsValid() ? s : Scene(Scene::kDefaultHandle, -1, "");
}

bool SceneManager::SetActiveScene(const Scene& scene) {
  if (!IsLoaded(scene.handle())) return false;
  Engine::Current()->SetActiveSceneHandle(scene.handle());
  return true;
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (auto& s : loaded_)
    if (s.buildIndex() == buildIndex) return s;
  return {};
}

Scene SceneManager::GetSceneByHandle(int handle) const {
  for (auto& s : loaded_)
    if (s.handle() == handle) return s;
  return {};
}

std::vector<Scene> SceneManager::LoadedScenes() const {
  return loaded_;
}

bool SceneManager::IsLoaded(int handle) const {
  return std::any_of(loaded_.begin(), loaded_.end(),
                     [handle](const Scene& s) { return s.handle() == handle; });
}

void SceneManager::KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  if (object->Parent()) {
    Console::Warning("KeepAcrossLoads only works on root objects: '" + object->Name() + "'");
    return;
  }
  // From here on, GetRootObjects of its former scene no longer lists the object.
  object->SetSceneHandle(Scene::kKeptHandle);
}

}  // namespace gm
