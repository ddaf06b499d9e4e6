/*
 * Builds a small canvas with two hidden panels and switches them on and off for the ad bridge. The
 * component sits on the canvas root, so its fade routine does not live on the panel it fades.
 * ShowLoading starts the fade and reports through its callback once the panel is fully opaque;
 * HideLoading may cut that short. The pop-up reuses one set of labels and closes itself through
 * its button.
 */
#include "game/core/StandInAdPanels.h"

#include "game/core/Services.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

namespace {
// The label fills the area between two anchors given as fractions of the parent. It ignores
// raycasts so that a press on the text reaches the button or panel behind it.
gm::Label* Text(gm::RectTransform& parent, const char* name, float size, gm::Vector2 min, gm::Vector2 max) {
  gm::RectTransform& r = gm::RectTransform::Create(name, &parent);
  r.SetAnchors(min, max);
  r.SetOffsets({0, 0}, {0, 0});
  auto* label = r.sceneObject().AddComponent<gm::Label>();
  label->SetFontSize(size);
  label->SetRaycastTarget(false);
  return label;
}
}  // namespace

StandInAdPanels* StandInAdPanels::Build() {
  gm::RectTransform& root = gm::RectTransform::Create(CanvasName);
  auto* canvas = root.sceneObject().AddComponent<gm::Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(29500);  // over the game and the start-up window, under the privacy dialog
  auto* panels = root.sceneObject().AddComponent<StandInAdPanels>();

  gm::RectTransform& loading = gm::RectTransform::Create("loading", &root);
  loading.Stretch();
  loading.sceneObject().AddComponent<gm::PanelGroup>();
  loading.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0, 0, 0, 0.7f));
  Text(loading, "loadingText", 72, {0, 0.4f}, {1, 0.6f})->SetText("LOADING...");
  loading.sceneObject().SetActive(false);
  panels->_loading = gm::Ref<gm::SceneObject>(&loading.sceneObject());

  gm::RectTransform& popUp = gm::RectTransform::Create("popUp", &root);
  popUp.SetAnchors({0.1f, 0.35f}, {0.9f, 0.65f});
  popUp.SetOffsets({0, 0}, {0, 0});
  popUp.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0.15f, 0.17f, 0.22f, 0.97f));
  panels->_title = gm::Ref<gm::Label>(Text(popUp, "title", 80, {0, 0.7f}, {1, 0.95f}));
  panels->_message = gm::Ref<gm::Label>(Text(popUp, "message", 46, {0.05f, 0.35f}, {0.95f, 0.7f}));
  gm::RectTransform& button = gm::RectTransform::Create(ButtonName, &popUp);
  button.SetAnchors({0.3f, 0.06f}, {0.7f, 0.3f});
  button.SetOffsets({0, 0}, {0, 0});
  auto* art = button.sceneObject().AddComponent<gm::Image>();
  art->SetColor(gm::Color(0.2f, 0.6f, 0.3f, 1));
  auto* press = button.sceneObject().AddComponent<gm::Button>();
  press->SetTargetGraphic(art);
  press->onClick.Subscribe([panels] { panels->HidePopUp(); }, panels);
  panels->_button = gm::Ref<gm::Label>(Text(button, "button", 56, {0, 0}, {1, 1}));
  popUp.sceneObject().SetActive(false);
  panels->_popUp = gm::Ref<gm::SceneObject>(&popUp.sceneObject());
  return panels;
}

void StandInAdPanels::OnDestroy() {
  // Clears the registration only while it still points here; otherwise destroying this object
  // would remove panels registered in its place.
  if (Services::CurrentPanels() == this) Services::SetPanels(nullptr);
}

void StandInAdPanels::ShowLoading(std::function<void()> appeared) {
  if (!_loading) return;
  _loading->SetActive(true);
  // An earlier fade must stop first, or two routines would write the same alpha and each run its
  // callback.
  StopRoutine(_fade);
  _fade = StartRoutine(FadeIn(std::move(appeared)));
}

gm::Routine StandInAdPanels::FadeIn(std::function<void()> appeared) {
  auto* group = _loading->GetComponent<gm::PanelGroup>();
  // Unscaled time keeps the fade moving while game time is paused. With frames of 0.1 s the alpha
  // goes 0, 0.4, 0.8; then t is 0.3 and the loop ends.
  for (float t = 0; t < kFadeSeconds; t += gm::Time::unscaledDeltaTime()) {
    if (group) group->SetAlpha(t / kFadeSeconds);
    co_await gm::NextFrame();
  }
  // The loop ends before it ever sets full alpha, so the last step is made here, ahead of the
  // callback.
  if (group) group->SetAlpha(1);
  if (appeared) appeared();
}

void StandInAdPanels::HideLoading() {
  // Stopping the fade first also drops its callback, so a panel hidden halfway never reports that
  // it appeared.
  StopRoutine(_fade);
  if (_loading) _loading->SetActive(false);
}

void StandInAdPanels::ShowPopUp(const std::string& title, const std::string& message,
                                const std::string& button) {
  if (!_popUp) return;
  _title->SetText(title);
  _message->SetText(message);
  _button->SetText(button);
  _popUp->SetActive(true);
}

void StandInAdPanels::HidePopUp() {
  if (_popUp) _popUp->SetActive(false);
}

bool StandInAdPanels::loadingShown() const {
  return _loading && _loading->activeSelf();
}

bool StandInAdPanels::popUpShown() const {
  return _popUp && _popUp->activeSelf();
}

// Gives the last message set, even after the pop-up has been closed.
std::string StandInAdPanels::popUpMessage() const {
  return _message ? _message->text() : std::string();
}

}  // namespace Gearmend
