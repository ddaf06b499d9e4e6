/*
 * Gives PrivacyPopupDialog a function that builds its dialog from UiKit pieces. The function gets
 * the root and the texts, creates the shade, the panel and their contents under the names the
 * dialog defines, and returns the pieces the dialog has to work with in Parts. It captures
 * nothing, so it depends on its arguments alone.
 */
#include "app/gearmend/PrivacyDialogLook.h"

#include "content/UiKit.h"
#include "platform/android/natives/PrivacyPopupDialog.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gearmend_app {

using gm::android::PrivacyPopupDialog;
using gm::content::UiKit;

void PrivacyDialogLook::Install() {
  PrivacyPopupDialog::SetLook([](gm::Transform& root, const PrivacyPopupDialog::Texts& t) {
    PrivacyPopupDialog::Parts parts;
    gm::Image* shade = UiKit::Overlay(PrivacyPopupDialog::BackdropName, &root);
    // The shade gets a button of its own, so a touch outside the panel can reach the dialog as
    // parts.backdrop.
    parts.backdrop = shade->sceneObject().AddComponent<gm::Button>();

    const gm::Vector2 panelSize{960, 1000};
    gm::RectTransform& panel =
        UiKit::Panel(PrivacyPopupDialog::PanelName, &root, {0.5f, 0.5f}, {0, 40}, panelSize);
    // Title and body hang from the panel's top edge (anchor y 1, negative offsets); the buttons
    // stand on its bottom edge (anchor y 0, positive offsets).
    UiKit::Text(PrivacyPopupDialog::TitleName, &panel, {0.5f, 1}, {0, -100}, {880, 120}, t.title,
                UiKit::Heading);
    gm::Label* body = UiKit::Text(PrivacyPopupDialog::TextName, &panel, {0.5f, 1}, {0, -330}, {860, 330},
                                  t.description, UiKit::Body, UiKit::TextDim, gm::TextAnchor::UpperCenter);
    body->SetBold(false);
    body->SetLineSpacing(1.15f);
    // Terms of service before privacy policy, as the native's arguments come.
    parts.terms = UiKit::MakeButton(PrivacyPopupDialog::TermsButtonName, &panel, {0.5f, 0}, {-220, 350},
                                    {420, 130}, t.termsButton, UiKit::Neutral());
    // Centred at -220 and 220 and 420 wide, the pair spans -430 to -10 and 10 to 430, which
    // together matches the 860 of the button below.
    parts.privacy = UiKit::MakeButton(PrivacyPopupDialog::PrivacyButtonName, &panel, {0.5f, 0}, {220, 350},
                                      {420, 130}, t.privacyButton, UiKit::Neutral());
    // The link captions are longer than a button's usual word.
    for (gm::Button* link : {parts.terms, parts.privacy})
      if (auto* caption = link->sceneObject().GetComponentInChildren<gm::Label>()) caption->SetFontSize(40);
    parts.acknowledge =
        UiKit::MakeButton(PrivacyPopupDialog::AcknowledgeButtonName, &panel, {0.5f, 0}, {0, 150},
                          {860, UiKit::ButtonHeight}, t.acknowledgeButton, UiKit::Primary());
    // A child of the root, so it sits outside the panel: 40 - 500 - 90 = -550, which is 90 below
    // the panel's bottom edge at -460. It follows when panelSize.y changes.
    parts.cancelMessage =
        UiKit::Text(PrivacyPopupDialog::CancelMessageName, &root, {0.5f, 0.5f},
                    {0, 40 - panelSize.y / 2 - 90}, {960, 120}, t.cancelMessage, UiKit::Small, UiKit::Gold);
    return parts;
  });
}

}  // namespace gearmend_app
