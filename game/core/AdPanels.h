#pragma once
#include <functional>
#include <string>

namespace Gearmend {

// The interface's loading panel and message pop-up, as the ad bridge uses them (the HUD provides them).
class AdPanels {
 public:
  virtual ~AdPanels() = default;
  // Fades the loading panel in; appeared runs once it is fully shown.
  virtual void ShowLoading(std::function<void()> appeared) = 0;
  virtual void HideLoading() = 0;
  virtual void ShowPopUp(const std::string& title, const std::string& message, const std::string& button) = 0;
};

}  // namespace Gearmend
