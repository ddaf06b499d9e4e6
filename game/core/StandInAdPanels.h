#pragma once
#include <functional>
#include <string>

#include "game/core/AdPanels.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

// A minimal "loading" panel and "popUp" for the ad bridge until the HUD hands over its own: the loading
// panel fades in over a quarter second and blocks touches; the pop-up shows a title, a message and a button
// ("popUpButton") that closes it.
class StandInAdPanels : public gm::Component, public AdPanels {
 public:
  static constexpr const char* CanvasName = "AdPanels";
  static constexpr const char* ButtonName = "popUpButton";
  static constexpr float kFadeSeconds = 0.25f;
  static StandInAdPanels* Build();

  void ShowLoading(std::function<void()> appeared) override;
  void HideLoading() override;
  void ShowPopUp(const std::string& title, const std::string& message, const std::string& button) override;
  void HidePopUp();
  bool loadingShown() const;
  bool popUpShown() const;
  std::string popUpMessage() const;

 protected:
  void OnDestroy() override;

 private:
  gm::Routine FadeIn(std::function<void()> appeared);
  gm::Ref<gm::SceneObject> _loading, _popUp;
  gm::Ref<gm::Label> _title, _message, _button;
  gm::RoutineHandle _fade;
};

}  // namespace Gearmend
