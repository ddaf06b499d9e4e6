#pragma once
// Builds panels on a canvas for the screen tests: each component gets its scene-set values before it is
// created, as a scene would give them.
#include <functional>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend::test {

inline gm::Canvas* MakeCanvas() {
  gm::RectTransform& rt = gm::RectTransform::Create("canvas");
  return rt.sceneObject().AddComponent<gm::Canvas>();
}

// An element under parent with component T; setup runs before T is created.
template <class T>
T* MakeElement(gm::Transform& parent, const std::string& name, const std::function<void(T&)>& setup = {}) {
  gm::RectTransform& rt = gm::RectTransform::Create(name, &parent);
  rt.SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 200});
  rt.sceneObject().SetActive(false);
  T* component = rt.sceneObject().AddComponent<T>();
  if (setup) setup(*component);
  rt.sceneObject().SetActive(true);
  return component;
}

}  // namespace Gearmend::test
