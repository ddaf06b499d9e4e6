#pragma once

namespace gearmend_app {

// Draws the privacy dialog in the game's look (rounded panel, raised buttons, the interface's type sizes).
class PrivacyDialogLook {
 public:
  static void Install();
};

}  // namespace gearmend_app
