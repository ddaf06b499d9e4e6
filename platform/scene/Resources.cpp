/*
 * Maps paths to prefab builders and asset factories, and caches assets for the current engine. The
 * two registries are process-wide, while the cache is an engine system. LoadAsset fills the cache,
 * UnloadUnusedAssets queues a release, and OnPreUpdate carries it out in a later frame and
 * completes the operation the caller holds.
 */
#include "platform/scene/Resources.h"

#include <map>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace gm {

namespace {
// Built on first use, so code that registers during static initialisation finds the map ready.
std::map<std::string, std::function<SceneObject*(Transform*)>>& Prefabs() {
  static std::map<std::string, std::function<SceneObject*(Transform*)>> m;
  return m;
}
std::map<std::string, Resources::AssetFactory>& Factories() {
  static std::map<std::string, Resources::AssetFactory> m;
  return m;
}

// The per-engine cache, and the release requests that complete a frame later.
class ResourceCache : public EngineSystem {
 public:
  std::map<std::string, std::shared_ptr<Asset>> cache;
  struct Release {
    int64_t frame;
    AsyncOperation op;
  };
  std::vector<Release> releases;

  void OnPreUpdate() override {
    int64_t frame = Time::frameCount();
    // Due requests move to a local list because a completion callback may queue another release. A
    // request from frame 10 is due in frame 11, and its copy of op shares its state with the
    // caller's.
    std::vector<Release> due;
    std::erase_if(releases, [&](const Release& r) {
      if (r.frame < frame) {
        due.push_back(r);
        return true;
      }
      return false;
    });
    if (frame == sweepAgain) {
      sweepAgain = -1;
      DropUnused();
    }
    if (due.empty()) return;
    DropUnused();
    for (auto& r : due) r.op.Complete();
    // What the requesting frame destroyed goes only at its end, after this pass when the request came
    // before that frame's update (between frames, or from input): a second pass a frame later takes it.
    sweepAgain = frame + 1;
  }

  void DropUnused() {
    // A count of 1 means the cache is the last owner. An asset held by another cached asset counts
    // as used.
    std::erase_if(cache, [](auto& kv) { return kv.second.use_count() == 1; });
  }
  // The frame of the second pass, or -1 for none: a release carried out in frame 11 sets it to 12.
  int64_t sweepAgain = -1;
};

ResourceCache* Cache() {
  Engine* e = Engine::Current();
  return e ? &e->System<ResourceCache>() : nullptr;
}
}  // namespace

void Resources::RegisterPrefab(const std::string& path, std::function<SceneObject*(Transform*)> build) {
  Prefabs()[path] = std::move(build);
}

void Resources::RegisterAsset(const std::string& path, AssetFactory factory) {
  Factories()[path] = std::move(factory);
}

bool Resources::Exists(const std::string& path) {
  return Prefabs().count(path) || Factories().count(path);
}

std::vector<std::string> Resources::PathsUnder(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& [p, b] : Prefabs())
    if (p.rfind(prefix, 0) == 0) out.push_back(p);
  for (auto& [p, f] : Factories())
    if (p.rfind(prefix, 0) == 0) out.push_back(p);
  return out;
}

Prefab Resources::LoadPrefab(const std::string& path) {
  auto it = Prefabs().find(path);
  if (it == Prefabs().end()) return Prefab{path, nullptr};
  return Prefab{path, it->second};
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path) {
  ResourceCache* cache = Cache();
  if (cache) {
    auto hit = cache->cache.find(path);
    // A cached asset wins even after its path was registered again; the new factory runs once the
    // old asset has been dropped.
    if (hit != cache->cache.end()) return hit->second;
  }
  auto it = Factories().find(path);
  if (it == Factories().end()) return nullptr;
  std::shared_ptr<Asset> asset = it->second();
  if (asset) {
    // "Cars/pickup/car" has its last slash at index 11, which gives the name "car". Without a
    // slash, npos + 1 wraps to 0 and the whole path is the name.
    asset->SetName(path.substr(path.rfind('/') + 1));
    if (cache) cache->cache[path] = asset;
  }
  return asset;
}

SceneObject* Resources::Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab) {
    Console::Error("Instantiate: no prefab at '" + prefab.path + "'");
    return nullptr;
  }
  return prefab.build(parent);
}

SceneObject* Resources::Instantiate(const std::string& path, Transform* parent) {
  return Instantiate(LoadPrefab(path), parent);
}

// Without an engine there is no cache to clear, so the operation comes back already done.
AsyncOperation Resources::UnloadUnusedAssets() {
  AsyncOperation op;
  if (ResourceCache* cache = Cache())
    cache->releases.push_back({Time::frameCount(), op});
  else
    op.Complete();
  return op;
}

size_t Resources::CachedCount() {
  ResourceCache* cache = Cache();
  return cache ? cache->cache.size() : 0;
}

}  // namespace gm
