#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace gm {
class Button;
class Label;
class Transform;
}  // namespace gm

namespace gm::android {

// The privacy dialog the desktop stands in with for the device's native one, drawn by the interface in the
// window and laid out alike headless: a title, the text, two link buttons (terms of service, then privacy
// policy) that open their pages, and acknowledge, over a dimmed backdrop that takes every other touch (a
// press on it shows the cancel message). Its elements carry the names below, so scripts click them by name.
class PrivacyPopupDialog : public Component {
 public:
  static constexpr const char* RootName = "PrivacyPopup";
  static constexpr const char* BackdropName = "PrivacyPopupBackdrop";
  static constexpr const char* PanelName = "PrivacyPopupPanel";
  static constexpr const char* TitleName = "PrivacyPopupTitle";
  static constexpr const char* TextName = "PrivacyPopupText";
  static constexpr const char* TermsButtonName = "PrivacyPopupTermsOfService";
  static constexpr const char* PrivacyButtonName = "PrivacyPopupPrivacyPolicy";
  static constexpr const char* AcknowledgeButtonName = "PrivacyPopupAcknowledge";
  static constexpr const char* CancelMessageName = "PrivacyPopupCancelMessage";

  struct Texts {
    std::string title, description, termsButton, privacyButton, acknowledgeButton, termsUrl, privacyUrl,
        cancelMessage;
  };
  // What a look builds under the dialog's root canvas, with the names above; the dialog wires the buttons
  // and shows the cancel message (built hidden or not: the dialog hides it) after a press on the backdrop.
  struct Parts {
    Button* backdrop = nullptr;
    Button* terms = nullptr;
    Button* privacy = nullptr;
    Button* acknowledge = nullptr;
    Label* cancelMessage = nullptr;
  };
  using Look = std::function<Parts(Transform& root, const Texts& texts)>;
  // The game's look for the dialog (the app installs it); without one the dialog is drawn plain.
  static void SetLook(Look look);
  static Parts BuildPlain(Transform& root, const Texts& texts);

  // Builds the dialog over everything (main thread). closed runs once, when acknowledge is pressed or the
  // dialog is answered by the settings, after the dialog is gone.
  static PrivacyPopupDialog* Open(const Texts& texts, bool pauseGame, std::function<void()> closed);
  // The open dialog, or null.
  static PrivacyPopupDialog* Current();

  // Closes as a press on acknowledge does.
  void Acknowledge();
  const Texts& texts() const { return texts_; }

 protected:
  void OnDestroy() override;

 private:
  void Build();
  void ShowCancelMessage();
  void Resume();

  Texts texts_;
  std::function<void()> closed_;
  bool paused_ = false;
  float previousTimeScale_ = 1;
  bool closing_ = false;
  Ref<Label> cancelMessage_;
};

}  // namespace gm::android
