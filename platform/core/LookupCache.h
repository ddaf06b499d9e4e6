#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace gm {

class SceneObject;

// Answers of lookups by name, kept while nothing such a lookup can see has changed: names, activity,
// hierarchy, destruction, transform kind (all bump Object::LookupVersion). Lookups that run every frame
// then cost a hash lookup instead of a scene walk. Main thread only; owned by the engine.
class LookupCache {
 public:
  // The answer kept for key (null: nothing was found) while it is still valid.
  bool Get(const std::string& key, SceneObject*& answer) const;
  void Put(const std::string& key, SceneObject* answer);

 private:
  struct Entry {
    uint64_t version;
    SceneObject* answer;
  };
  // Entries are overwritten, not cleared, when stale, so a busy scene does not reallocate keys each frame.
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace gm
