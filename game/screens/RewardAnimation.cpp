/*
 * Flies pooled coin pictures from a source rectangle to the target. Show only claims idle coins
 * and gives them a place and a start time; OnUpdate reveals them when that time comes, shrinks
 * them, moves them to the target and returns them to the pool. Positions are in this object's
 * local space, so source and target may lie elsewhere in the interface.
 */
#include "game/screens/RewardAnimation.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {
constexpr float kItemSize = 90;

// A rectangle's centre in the local space of `space`.
gm::Vector3 CentreIn(gm::RectTransform& rect, gm::Transform& space) {
  gm::Vector3 c[4];
  rect.GetWorldCorners(c);
  // Corners 0 and 2 are opposite, so their midpoint is the centre wherever the pivot lies.
  return space.InverseTransformPoint((c[0] + c[2]) * 0.5f);
}
}  // namespace

// Builds the whole pool hidden; size and path are read only here, so later changes to them have no
// effect.
void RewardAnimation::OnCreate() {
  gm::Transform* parent = cachedTransform();
  for (int i = 0; i < size; ++i) {
    gm::RectTransform& rt = gm::RectTransform::Create("coin" + std::to_string(i), parent);
    rt.SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kItemSize, kItemSize});
    auto* img = rt.sceneObject().AddComponent<gm::SvgImage>();
    if (!path.empty()) img->SetFile(path);
    img->SetRaycastTarget(false);
    rt.sceneObject().SetActive(false);
    _pool.push_back({&rt, 0, false});
  }
}

int RewardAnimation::Animating() const {
  return static_cast<int>(
      std::count_if(_pool.begin(), _pool.end(), [](const Item& i) { return i.animating; }));
}

void RewardAnimation::Show(gm::RectTransform* source, int count) {
  if (count <= 0) return;
  gm::Transform* space = cachedTransform();
  int started = 0;
  for (size_t i = 0; i < _pool.size() && started < count; ++i) {
    Item& item = _pool[i];
    // A claimed coin counts as busy even while still hidden, so a second Show cannot take it. If
    // too few are idle, fewer fly.
    if (item.animating || !item.rect) continue;
    gm::Vector3 at(0);
    float halfW = 0, halfH = 0;
    if (source) {
      at = CentreIn(*source, *space);
      // Keeps the whole coin inside the source: a width of 200 allows 55 either side of the
      // centre, and one of 90 or less allows none.
      halfW = std::max(0.0f, source->rect().width * 0.5f - kItemSize * 0.5f);
      halfH = std::max(0.0f, source->rect().height * 0.5f - kItemSize * 0.5f);
    }
    at += gm::Vector3(gm::Random::Range(-halfW, halfW), gm::Random::Range(-halfH, halfH), 0);
    item.rect->SetLocalPosition(gm::Vector3(at.x, at.y, 0));
    item.rect->SetLocalScale(gm::Vector3(2));
    // The delay follows the pool slot, not the count started: slot 4 waits 0.04 s even if it is
    // the first coin taken.
    item.showTime = gm::Time::time() + static_cast<float>(i) * 0.01f;
    item.animating = true;
    ++started;
  }
}

void RewardAnimation::OnUpdate() {
  float now = gm::Time::time(), dt = gm::Time::deltaTime();
  gm::Transform* space = cachedTransform();
  for (Item& item : _pool) {
    if (!item.animating || !item.rect || now < item.showTime) continue;
    gm::RectTransform& rt = *item.rect;
    if (!rt.sceneObject().activeSelf()) {
      rt.sceneObject().SetActive(true);
      rt.SetAsLastSibling();
    }
    float elapsed = now - item.showTime;
    if (elapsed < 0.2f) {
      float t = gm::Mathf::Clamp01(elapsed / 0.2f);
      // Shrinks from double to normal size in place; after 0.1 s the scale is 1.5.
      rt.SetLocalScale(gm::Vector3(2 + (1 - 2) * t));
      continue;
    }
    // Worked out anew each frame, so a moving target is followed; without a target the coins go to
    // this object's origin.
    gm::Vector3 goal = target ? CentreIn(*target, *space) : gm::Vector3(0);
    gm::Vector3 p = rt.localPosition();
    p += (gm::Vector3(goal.x, goal.y, 0) - p) * gm::Mathf::Clamp01(dt * 10);
    rt.SetLocalPosition(p);
    float distance = glm::length(gm::Vector2(goal.x - p.x, goal.y - p.y));
    if (distance < 1) rt.SetLocalScale(rt.localScale() * (1 - gm::Mathf::Clamp01(dt * 5)));
    // Easing only nears the goal, so a coin this close counts as arrived and becomes idle again.
    if (distance < 0.1f) {
      rt.sceneObject().SetActive(false);
      item.animating = false;
    }
  }
}

}  // namespace Gearmend
