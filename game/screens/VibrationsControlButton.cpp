/*
 * Flips the stored vibration setting on a tap and redraws from that setting, at start and after
 * each tap, keeping no copy here.
 */
#include "game/screens/VibrationsControlButton.h"

#include "game/core/Manager.h"
#include "platform/core/SceneObject.h"

namespace Gearmend {

void VibrationsControlButton::OnStart() {
  Refresh();
}

void VibrationsControlButton::Refresh() {
  if (buttonON) buttonON->SetActive(Manager::VibrationsEnabled().Value());
}

void VibrationsControlButton::OnCLick() {
  Manager::VibrationsEnabled().SetValue(!Manager::VibrationsEnabled().Value());
  Refresh();
}

}  // namespace Gearmend
