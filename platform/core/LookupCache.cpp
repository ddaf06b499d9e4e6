/*
 * Stamps stored answers with the global lookup version, so one bump of that counter makes every
 * older entry miss at once without the map being touched.
 */
#include "platform/core/LookupCache.h"

#include "platform/core/Object.h"

namespace gm {

bool LookupCache::Get(const std::string& key, SceneObject*& answer) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.version != Object::LookupVersion()) return false;
  answer = it->second.answer;
  return true;
}

void LookupCache::Put(const std::string& key, SceneObject* answer) {
  Entry e{Object::LookupVersion(), answer};
  if (auto it = entries_.find(key); it != entries_.end())
    it->second = e;
  else
    entries_.emplace(key, e);
}

}  // namespace gm
