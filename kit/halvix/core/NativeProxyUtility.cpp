/*
 * Keeps one parent object in a static reference and finds proxies by comparing names among its
 * direct children. Lookups and removals ask for the parent without creating it, so it first comes
 * into being when CreateProxy needs it.
 */
#include "kit/halvix/core/NativeProxyUtility.h"

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneManager.h"

namespace Halvix::Utility {

namespace {
gm::Ref<gm::SceneObject> parent;
const bool registered = gm::StaticRegistry::Register([] { parent.Reset(); });
}  // namespace

gm::SceneObject* NativeProxyUtility::Parent(bool create) {
  // A destroyed parent counts as missing, so a later creating call builds a new one instead of
  // returning a dead object.
  if (gm::SceneObject* p = parent.Get(); p && !p->IsDestroyed()) return p;
  // With no current engine nothing can be created, so even a creating call may return null, which
  // CreateProxy passes on.
  if (!create || !gm::Engine::Current()) return nullptr;
  gm::SceneObject* p = gm::SceneObject::Create(ParentName);
  gm::SceneManager::KeepAcrossLoads(p);
  parent = p;
  return p;
}

gm::SceneObject* NativeProxyUtility::FindProxy(const std::string& name) {
  gm::SceneObject* p = Parent(false);
  if (!p) return nullptr;
  for (int i = 0; i < p->ChildCount(); ++i) {
    gm::SceneObject* child = p->Child(i);
    if (child && !child->IsDestroyed() && child->Name() == name) return child;
  }
  return nullptr;
}

gm::SceneObject* NativeProxyUtility::CreateProxy(const std::string& name) {
  gm::SceneObject* p = Parent(true);
  if (!p) return nullptr;
  return gm::SceneObject::Create(name, &p->transform());
}

void NativeProxyUtility::RemoveNativeProxy(const std::string& name) {
  // Immediately, so a proxy of the same name can be made again in the same frame.
  if (gm::SceneObject* o = FindProxy(name)) gm::SceneObject::DestroyImmediate(o);
}

void NativeProxyUtility::RemoveAll() {
  if (gm::SceneObject* p = Parent(false)) gm::SceneObject::DestroyImmediate(p);
  parent.Reset();
}

}  // namespace Halvix::Utility
