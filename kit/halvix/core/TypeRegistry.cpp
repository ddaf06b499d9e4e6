/*
 * Keeps the process-wide list of registered classes and answers lookups by name, type or base with
 * linear searches. Lookups share the lock; registering and unregistering take it exclusively.
 * Entries leave the list by moving to a retired one, never by deletion.
 */
#include "kit/halvix/core/TypeRegistry.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/core/Console.h"

namespace Halvix {

namespace {
struct Registry {
  std::shared_mutex mutex;
  // Entries are never freed, so the pointers handed out stay valid; unregistered ones move to retired.
  std::vector<TypeInfo*> types;
  std::vector<TypeInfo*> retired;
};

// The caller must hold the exclusive lock. Pointers to a retired entry still work, but lookups no
// longer find it.
void Retire(Registry& r, std::string_view fullName) {
  for (auto it = r.types.begin(); it != r.types.end();) {
    if ((*it)->FullName() == fullName) {
      r.retired.push_back(*it);
      it = r.types.erase(it);
    } else {
      ++it;
    }
  }
}
Registry& R() {
  static Registry* registry = new Registry();
  return *registry;
}
}  // namespace

// The same name and type reuse the entry, so pointers to it see the new registration. The same
// name with another type retires the old entry and adds a new one at the end.
TypeInfo& TypeRegistry::Register(std::string fullName, std::type_index type) {
  auto& r = R();
  std::unique_lock lock(r.mutex);
  for (TypeInfo* t : r.types) {
    if (t->FullName() != fullName) continue;
    if (t->Type() == type) {
      t->Clear();
      return *t;
    }
    gm::Console::Warning("Type name '" + fullName + "' registered again for another class; the new one wins");
  }
  // Must run before fullName is moved from below.
  Retire(r, fullName);
  auto* info = new TypeInfo(std::move(fullName), type);
  r.types.push_back(info);
  return *info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  auto& r = R();
  std::shared_lock lock(r.mutex);
  for (TypeInfo* t : r.types)
    if (t->FullName() == name) return t;
  // Former names are tried only after every full name, so an old name cannot hide a class that now
  // bears it.
  for (TypeInfo* t : r.types)
    for (auto& former : t->FormerNames())
      if (former == name) return t;
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& r = R();
  std::shared_lock lock(r.mutex);
  for (TypeInfo* t : r.types)
    if (t->Type() == type) return t;
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::InheritingTypes(std::type_index base) {
  auto& r = R();
  std::shared_lock lock(r.mutex);
  std::vector<const TypeInfo*> out;
  for (TypeInfo* t : r.types)
    if (t->Implements(base)) out.push_back(t);
  return out;
}

void TypeRegistry::Unregister(std::string_view fullName) {
  auto& r = R();
  std::unique_lock lock(r.mutex);
  Retire(r, fullName);
}

}  // namespace Halvix
