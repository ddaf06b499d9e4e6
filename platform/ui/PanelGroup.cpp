/*
 * Combines the enabled groups found on the way from an object up to its root. Opacity is a
 * product, while the two touch queries stop at the first group that refuses.
 */
#include "platform/ui/PanelGroup.h"

#include "platform/core/SceneObject.h"

namespace gm {

float PanelGroup::EffectiveAlpha(const SceneObject& o) {
  float a = 1;
  for (const SceneObject* s = &o; s; s = s->Parent()) {
    auto* g = s->GetComponent<PanelGroup>();
    if (!g || !g->enabled()) continue;
    a *= g->alpha_;
    // Checked after the group's own value is applied, so an ignoring group still counts itself.
    if (g->ignoreParents_) break;
  }
  return a;
}

bool PanelGroup::TouchesAllowed(const SceneObject& o) {
  for (const SceneObject* s = &o; s; s = s->Parent()) {
    auto* g = s->GetComponent<PanelGroup>();
    if (!g || !g->enabled()) continue;
    // Tested before ignoreParents_, so a refusal holds even in a group that ignores its parents.
    if (!g->blocksTouches_) return false;
    if (g->ignoreParents_) break;
  }
  return true;
}

bool PanelGroup::Interactable(const SceneObject& o) {
  for (const SceneObject* s = &o; s; s = s->Parent()) {
    auto* g = s->GetComponent<PanelGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable_) return false;
    if (g->ignoreParents_) break;
  }
  return true;
}

}  // namespace gm
