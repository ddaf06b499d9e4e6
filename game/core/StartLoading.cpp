/*
 * Covers the screen with an opaque loading window until the privacy-policy answer is known. Build
 * assembles the objects, and activating the root lets OnCreate decide between hiding at once and
 * subscribing to consent changes. Hiding switches off only the background child, so the root and
 * this component stay alive.
 */
#include "game/core/StartLoading.h"

#include "kit/plinth/ConsentLink.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

using Tarnwick::ConsentLink;

StartLoading* StartLoading::Build() {
  gm::RectTransform& root = gm::RectTransform::Create(WindowName);
  // The root is off during assembly so that OnCreate waits for the activation at the end. OnCreate
  // may call Hide, which does nothing until _window is set.
  root.sceneObject().SetActive(false);
  auto* canvas = root.sceneObject().AddComponent<gm::Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(29000);  // under the privacy dialog, over the game
  // Must stay the root's first child: Hide and windowShown both reach it as Child(0). The text
  // hangs below it and disappears with it.
  gm::RectTransform& back = gm::RectTransform::Create("StartLoadingBackground", &root);
  back.Stretch();
  back.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0.08f, 0.09f, 0.12f, 1));
  gm::RectTransform& text = gm::RectTransform::Create("StartLoadingText", &back);
  text.Stretch();
  auto* label = text.sceneObject().AddComponent<gm::Label>();
  label->SetText("LOADING...");
  label->SetFontSize(72);
  label->SetRaycastTarget(false);
  auto* loading = root.sceneObject().AddComponent<StartLoading>();
  loading->_window = gm::Ref<gm::SceneObject>(&root.sceneObject());
  root.sceneObject().SetActive(true);
  return loading;
}

bool StartLoading::windowShown() const {
  return _window && _window->activeSelf() && _window->ChildCount() > 0 && _window->Child(0)->activeSelf();
}

void StartLoading::OnCreate() {
  auto consent = ConsentLink::Get();
  // Any known answer, whether yes or no, hides the window, and so does having no consent service,
  // since no answer could then arrive.
  if (!consent || consent->GetConsentStatus(ConsentLink::PrivacyPolicy) != ConsentLink::Unknown) {
    Hide();
    return;
  }
  _subscription =
      consent->ConsentStatusChanged.Subscribe([this](int t, int s) { OnConsentChanged(t, s); }, this);
}

void StartLoading::OnDestroy() {
  if (auto consent = ConsentLink::Get()) consent->ConsentStatusChanged.Unsubscribe(_subscription);
}

// Other consents may be answered first (the advertising identifier's often is): only the privacy policy's
// answer ends the wait.
void StartLoading::OnConsentChanged(int, int) {
  // The arguments are ignored and the status is read again, so a change of another consent leaves
  // the window up.
  auto consent = ConsentLink::Get();
  if (consent && consent->GetConsentStatus(ConsentLink::PrivacyPolicy) == ConsentLink::Unknown) return;
  Hide();
  if (consent) consent->ConsentStatusChanged.Unsubscribe(_subscription);
  _subscription = 0;
}

void StartLoading::Hide() {
  // The component lives on the window's root; the window is its drawn child.
  if (_window && _window->ChildCount() > 0) _window->Child(0)->SetActive(false);
}

}  // namespace Gearmend
