#pragma once
// Builds panels on a canvas for the screen tests: each component gets its scene-set values before it is
// created, as a scene would give them.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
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

// Checks that every text under the object fits its box: a one-line caption its width, a wrapping text its
// height. Returns how many texts it checked.
inline int ExpectCaptionsFit(gm::SceneObject& under) {
  int checked = 0;
  for (gm::Label* l : under.GetComponentsInChildren<gm::Label>(true)) {
    auto* rt = dynamic_cast<gm::RectTransform*>(&l->transform());
    if (l->text().empty() || !rt) continue;
    ++checked;
    if (l->wrap())
      EXPECT_LE(l->preferredHeight(), rt->rect().height + 2)
          << l->sceneObject().Name() << " \"" << l->text() << "\" is taller than its box";
    else {
      EXPECT_LE(l->preferredWidth(), rt->rect().width + 2)
          << l->sceneObject().Name() << " \"" << l->text() << "\" is wider than its box";
      EXPECT_LE(l->fontSize(), rt->rect().height + 2)
          << l->sceneObject().Name() << " \"" << l->text() << "\" is taller than its box";
    }
  }
  return checked;
}

}  // namespace Gearmend::test
