#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/scene/AsyncOperation.h"
#include "platform/scene/Prefab.h"

namespace gm {

class SceneObject;
class Transform;

// Packaged resources by path: prefabs (object builders) and shared assets (made by a factory on first load
// and cached while used). Paths have no extension, e.g. "Cars/pickup/car".
class Resources {
 public:
  using AssetFactory = std::function<std::shared_ptr<Asset>()>;

  // Registries outlive engines; registering a path again replaces it.
  static void RegisterPrefab(const std::string& path, std::function<SceneObject*(Transform*)> build);
  static void RegisterAsset(const std::string& path, AssetFactory factory);
  static bool Exists(const std::string& path);
  static std::vector<std::string> PathsUnder(const std::string& prefix);

  static Prefab LoadPrefab(const std::string& path);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(LoadAsset(path));
  }
  static std::shared_ptr<Asset> LoadAsset(const std::string& path);

  // Null (and an error line) when the prefab is missing.
  static SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  static SceneObject* Instantiate(const std::string& path, Transform* parent = nullptr);

  // Drops cached assets that nothing else holds; completes in a later frame.
  static AsyncOperation UnloadUnusedAssets();
  static size_t CachedCount();
};

}  // namespace gm
