/*
 * Builds a dark red strip with white text on a canvas of its own. The root object's name is the
 * only record that the notice stands, so Show looks it up before creating anything.
 */
#include "app/gearmend/ProgressNotice.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gearmend_app {

void ProgressNotice::Show(const std::string& reason) {
  if (gm::SceneObject::Find(ObjectName) != nullptr) return;
  gm::RectTransform& root = gm::RectTransform::Create(ObjectName);
  auto* canvas = root.sceneObject().AddComponent<gm::Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(1000);

  gm::RectTransform& strip = gm::RectTransform::Create("ProgressNoticeStrip", &root);
  // Anchored to both top corners with the pivot on the top edge, so it fills the width and hangs
  // 150 units down.
  strip.SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150});
  auto* back = strip.sceneObject().AddComponent<gm::Image>();
  back->SetColor(gm::Color(0.55f, 0.08f, 0.05f, 0.9f));
  back->SetRaycastTarget(false);

  gm::RectTransform& text = gm::RectTransform::Create("ProgressNoticeText", &strip);
  text.Stretch(30, 10, 30, 10);
  auto* label = text.sceneObject().AddComponent<gm::Label>();
  label->SetText(std::string(Lead) + reason);
  label->SetFontSize(30);
  label->SetColor(gm::Color::White());
  // Image and label both have to give up touches; either one alone would still catch them.
  label->SetRaycastTarget(false);
}

}  // namespace gearmend_app
