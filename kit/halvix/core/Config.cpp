/*
 * Holds one process-wide configuration tree and a cache of the objects built from it. Readers go
 * through Current, which falls back to the packaged file until SetCurrent supplies a tree; the
 * typed getters look in the cache with Find, build on a miss and hand the result to Store. A
 * replaced or patched tree leads to RefreshNodes, which makes the cached nodes still alive load
 * themselves again.
 */
#include "kit/halvix/core/Config.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"

namespace Halvix {

namespace {
// Weak references only, so the cache does not keep an object alive. Subtree values are stored with
// a null node, and a refresh passes them by.
struct Cached {
  std::type_index type;
  std::string key;
  std::weak_ptr<void> value;
  std::weak_ptr<ConfigNode> node;
};

struct State {
  std::recursive_mutex mutex;
  std::shared_ptr<PropertyTree> current;
  bool loaded = false;                 // current was set by SetCurrent (not the packaged stand-in)
  std::filesystem::path packagedFrom;  // the assets folder the stand-in was read from
  std::vector<Cached> cache;
};
State& S() {
  static State* state = new State();  // nodes may be read by late worker threads
  return *state;
}

std::shared_ptr<PropertyTree> Packaged(const std::filesystem::path& assets) {
  std::ifstream in(assets / "Core" / "config.json", std::ios::binary);
  if (!in) return std::make_shared<PropertyTree>();
  std::stringstream text;
  text << in.rdbuf();
  auto tree = Json::GetPropertyTreeFromJson(text.str());
  return tree ? tree : std::make_shared<PropertyTree>();
}

void RefreshNodes() {
  std::vector<std::shared_ptr<ConfigNode>> live;
  {
    std::lock_guard lock(S().mutex);
    std::erase_if(S().cache, [](const Cached& c) { return c.value.expired(); });
    for (auto& c : S().cache)
      if (auto n = c.node.lock()) live.push_back(std::move(n));
  }
  // Called after the lock is released, because a node calls back into Config::Current and may
  // raise its event; the strong references in live keep the nodes alive meanwhile.
  for (auto& n : live) n->OnOwnerContainerUpdated();
}

const bool registered = gm::StaticRegistry::Register([] {
  {
    std::lock_guard lock(S().mutex);
    S().current.reset();
    S().loaded = false;
  }
  RefreshNodes();
});
}  // namespace

std::shared_ptr<PropertyTree> Config::Current() {
  std::shared_ptr<PropertyTree> current;
  bool replaced = false;
  {
    std::lock_guard lock(S().mutex);
    if (!S().loaded) {
      // Read again when the assets folder moved (a run sets its folders after the engine reset).
      auto assets = gm::AppFolders::Assets();
      if (!S().current || S().packagedFrom != assets) {
        S().current = Packaged(assets);
        S().packagedFrom = assets;
        replaced = true;
      }
    }
    current = S().current;
  }
  // current and packagedFrom are already set, so a node that calls Current during this refresh
  // finds the same folder and starts no further refresh.
  if (replaced) RefreshNodes();
  return current;
}

void Config::SetCurrent(std::shared_ptr<PropertyTree> tree) {
  {
    std::lock_guard lock(S().mutex);
    S().current = tree ? std::move(tree) : std::make_shared<PropertyTree>();
    S().loaded = true;
  }
  RefreshNodes();
}

void Config::NotifyUpdated() {
  RefreshNodes();
}

std::shared_ptr<void> Config::Find(const CacheKey& key) {
  std::lock_guard lock(S().mutex);
  for (auto& c : S().cache)
    if (c.type == key.type && c.key == key.key)
      if (auto v = c.value.lock()) return v;
  return nullptr;
}

std::shared_ptr<void> Config::Store(const CacheKey& key, std::shared_ptr<void> value,
                                    const std::shared_ptr<ConfigNode>& node) {
  std::lock_guard lock(S().mutex);
  // Find and Store lock separately, so another thread may have stored the same key in between; its
  // live instance wins and value is dropped.
  for (auto& c : S().cache)
    if (c.type == key.type && c.key == key.key)
      if (auto v = c.value.lock()) return v;
  std::erase_if(S().cache, [](const Cached& c) { return c.value.expired(); });
  S().cache.push_back(Cached{key.type, key.key, value, node});
  return value;
}

}  // namespace Halvix
