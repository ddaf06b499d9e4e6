#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"
#include "platform/scene/AsyncOperation.h"
#include "platform/scene/Scene.h"

namespace gm {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

// Scenes registered by build index with builder functions. Loads and unloads are asynchronous: a request made
// in one frame completes at the start of a later frame, when the builder runs inside the new scene.
class SceneManager : public EngineSystem {
 public:
  using Builder = std::function<void(Scene&)>;

  // The registry outlives engines (content registers once per process).
  static void Register(int buildIndex, std::string name, Builder builder);
  static bool IsRegistered(int buildIndex);
  static int RegisteredCount();

  // The current engine's scene manager.
  static SceneManager& Get();

  AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
  AsyncOperation UnloadSceneAsync(int buildIndex);
  AsyncOperation UnloadSceneAsync(const Scene& scene);
  // Loads in this frame (start-up and tests).
  Scene LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);

  Scene GetActiveScene() const;
  bool SetActiveScene(const Scene& scene);
  Scene GetSceneByBuildIndex(int buildIndex) const;
  Scene GetSceneByHandle(int handle) const;
  std::vector<Scene> LoadedScenes() const;
  bool IsLoaded(int handle) const;

  // The object (a root) moves to the scene that no load or unload touches.
  static void KeepAcrossLoads(SceneObject* object);

  Event<Scene, LoadSceneMode> sceneLoaded;
  Event<Scene> sceneUnloaded;

  void OnPreUpdate() override;

 private:
  struct Request {
    bool load;
    int buildIndex;
    int handle;
    LoadSceneMode mode;
    int64_t frame;
    AsyncOperation op;
  };
  Scene DoLoad(int buildIndex, LoadSceneMode mode);
  void DoUnload(int handle);

  std::vector<Scene> loaded_;
  std::vector<Request> requests_;
  int nextHandle_ = 1;
};

}  // namespace gm
