/*
 * Puts up a modal dialog as a scene object of its own, wires its buttons and takes it down again.
 * Open creates the canvas and the component, stores texts and callback, pauses time if asked, then
 * lets Build fill the canvas through the installed look or BuildPlain. Either one only returns
 * pointers to its parts, and Build attaches the behaviour to them. Acknowledge closes the dialog,
 * while OnDestroy covers one that is destroyed some other way. Open does not test whether a dialog
 * is already up; callers ask Current first.
 */
#include "platform/android/natives/PrivacyPopupDialog.h"

#include "platform/android/UrlOpener.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gm::android {

namespace {
// Acknowledge and OnDestroy clear this only while it names their own dialog, so an older one that
// goes late cannot wipe out a newer one. The registered callback empties it too but leaves look
// installed.
Ref<PrivacyPopupDialog> current;
PrivacyPopupDialog::Look look;
const bool registered = StaticRegistry::Register([] { current.Reset(); });

constexpr int kSortingOrder = 30000;  // over every game canvas
const Color kBackdrop(0.02f, 0.03f, 0.05f, 0.72f);
const Color kPanel(0.12f, 0.14f, 0.18f, 1);
const Color kTitle(1, 1, 1, 1);
const Color kBody(0.86f, 0.89f, 0.93f, 1);
const Color kLink(0.21f, 0.25f, 0.32f, 1);
const Color kLinkText(0.56f, 0.79f, 1, 1);
const Color kAccept(0.16f, 0.60f, 0.35f, 1);
const Color kCancel(1, 0.82f, 0.45f, 1);

// Both anchors are the same point, so the box keeps its size whatever its parent measures; with
// the pivot at its centre, position says where the middle of the box lies relative to that point.
RectTransform& Box(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  RectTransform& r = RectTransform::Create(name, parent);
  r.SetLayout(anchor, anchor, {0.5f, 0.5f}, position, size);
  return r;
}

Label* AddLabel(SceneObject& o, const std::string& text, float size, const Color& color, bool bold) {
  auto* label = o.AddComponent<Label>();
  label->SetText(text);
  label->SetFontSize(size);
  label->SetColor(color);
  label->SetBold(bold);
  // A caption lies over its button, so it must let the press through to the image behind it.
  label->SetRaycastTarget(false);
  return label;
}

Button* AddButton(const char* name, Transform* parent, Vector2 position, Vector2 size, const Color& fill,
                  const std::string& caption, const Color& captionColor, float captionSize, bool bold) {
  RectTransform& r = Box(name, parent, {0.5f, 0}, position, size);
  r.sceneObject().AddComponent<Image>()->SetColor(fill);
  auto* button = r.sceneObject().AddComponent<Button>();
  RectTransform& text = RectTransform::Create(std::string(name) + "Label", &r);
  text.Stretch(16, 8, 16, 8);
  AddLabel(text.sceneObject(), caption, captionSize, captionColor, bold);
  return button;
}
}  // namespace

PrivacyPopupDialog* PrivacyPopupDialog::Current() {
  (void)registered;
  return current.Get();
}

PrivacyPopupDialog* PrivacyPopupDialog::Open(const Texts& texts, bool pauseGame,
                                             std::function<void()> closed) {
  RectTransform& root = RectTransform::Create(RootName);
  SceneManager::KeepAcrossLoads(&root.sceneObject());
  auto* canvas = root.sceneObject().AddComponent<Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(kSortingOrder);
  auto* dialog = root.sceneObject().AddComponent<PrivacyPopupDialog>();
  dialog->texts_ = texts;
  dialog->closed_ = std::move(closed);
  if (pauseGame) {
    dialog->paused_ = true;
    // Kept before the scale is set to 0, since Resume has to put it back: a game slowed to 0.5
    // returns to 0.5.
    dialog->previousTimeScale_ = Time::timeScale();
    Time::setTimeScale(0);
  }
  dialog->Build();
  current = dialog;
  return dialog;
}

// Takes effect at the next Open, as only Build reads it; an empty function brings back the plain
// drawing.
void PrivacyPopupDialog::SetLook(Look l) {
  look = std::move(l);
}

PrivacyPopupDialog::Parts PrivacyPopupDialog::BuildPlain(Transform& root, const Texts& texts) {
  Parts parts;
  RectTransform& backdrop = RectTransform::Create(BackdropName, &root);
  backdrop.Stretch();
  backdrop.sceneObject().AddComponent<Image>()->SetColor(kBackdrop);
  parts.backdrop = backdrop.sceneObject().AddComponent<Button>();

  // Tall enough for the default text at a readable size; longer texts wrap inside the text box.
  const Vector2 panelSize{940, 1040};
  RectTransform& panel = Box(PanelName, &root, {0.5f, 0.5f}, {0, 40}, panelSize);
  panel.sceneObject().AddComponent<Image>()->SetColor(kPanel);

  RectTransform& title = Box(TitleName, &panel, {0.5f, 1}, {0, -90}, {840, 110});
  AddLabel(title.sceneObject(), texts.title, 62, kTitle, true);

  RectTransform& body = Box(TextName, &panel, {0.5f, 1}, {0, -370}, {840, 420});
  Label* text = AddLabel(body.sceneObject(), texts.description, 44, kBody, false);
  text->SetAlignment(TextAnchor::UpperCenter);
  text->SetLineSpacing(1.15f);

  // Terms of service before privacy policy, as the native's arguments come.
  parts.terms = AddButton(TermsButtonName, &panel, {-215, 330}, {400, 120}, kLink, texts.termsButton,
                          kLinkText, 38, false);
  parts.privacy = AddButton(PrivacyButtonName, &panel, {215, 330}, {400, 120}, kLink, texts.privacyButton,
                            kLinkText, 38, false);
  parts.acknowledge = AddButton(AcknowledgeButtonName, &panel, {0, 140}, {830, 160}, kAccept,
                                texts.acknowledgeButton, kTitle, 50, true);

  // The panel is centred 40 above the middle and is 1040 tall, so its lower edge is at 40 - 520 =
  // -480. Another 90 down puts the message's centre at -570 and, at 120 tall, its top at -510,
  // which leaves a gap of 30.
  RectTransform& cancel =
      Box(CancelMessageName, &root, {0.5f, 0.5f}, {0, 40 - panelSize.y / 2 - 90}, {940, 120});
  parts.cancelMessage = AddLabel(cancel.sceneObject(), texts.cancelMessage, 40, kCancel, true);
  return parts;
}

void PrivacyPopupDialog::Build() {
  Parts parts = look ? look(transform(), texts_) : BuildPlain(transform(), texts_);
  // A look may leave parts null; each is tested, so a missing part only loses its behaviour.
  if (parts.backdrop) parts.backdrop->onClick.Subscribe([this] { ShowCancelMessage(); }, this);
  const std::string termsUrl = texts_.termsUrl, privacyUrl = texts_.privacyUrl;
  if (parts.terms) parts.terms->onClick.Subscribe([termsUrl] { UrlOpener::Open(termsUrl); }, this);
  if (parts.privacy) parts.privacy->onClick.Subscribe([privacyUrl] { UrlOpener::Open(privacyUrl); }, this);
  if (parts.acknowledge) parts.acknowledge->onClick.Subscribe([this] { Acknowledge(); }, this);
  if (parts.cancelMessage) {
    cancelMessage_ = parts.cancelMessage;
    parts.cancelMessage->sceneObject().SetActive(false);
  }
}

void PrivacyPopupDialog::ShowCancelMessage() {
  if (Label* l = cancelMessage_.Get()) l->sceneObject().SetActive(true);
}

// closing_ lets only the first call through, for instance when a press and the settings' answer
// both arrive.
void PrivacyPopupDialog::Acknowledge() {
  if (closing_) return;
  closing_ = true;
  Resume();
  if (current.Get() == this) current.Reset();
  // Moved to a local first, because after Destroy this object's members must not be relied on.
  auto closed = std::move(closed_);
  SceneObject::Destroy(&sceneObject());
  if (closed) closed();
}

void PrivacyPopupDialog::Resume() {
  if (!paused_) return;
  paused_ = false;
  // Someone who changed the time scale meanwhile keeps theirs.
  if (Time::timeScale() == 0) Time::setTimeScale(previousTimeScale_);
}

// closed_ is not called here: a dialog destroyed without acknowledge gives the time scale back but
// reports nothing.
void PrivacyPopupDialog::OnDestroy() {
  Resume();
  if (current.Get() == this) current.Reset();
}

}  // namespace gm::android
