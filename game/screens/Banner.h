#pragma once
#include "platform/core/Event.h"

namespace Gearmend::ADs {

// The game's view of the banner ad: whether the game wants one (remote "AD_BANNER_ENABLED", re-checked on
// every remote update), whether one is on screen, and a change event for the layout.
class Banner {
 public:
  static constexpr const char* BANNER_KEY = "AD_BANNER_ENABLED";
  static gm::Event<bool> BannerActivationChanged;
  static bool IsActive();
  // Shows a banner when the remote switch allows it; otherwise waits for the next remote update.
  static void Show();
  // Whether the remote switch allows a banner (and re-subscribes Show to the next remote update).
  static bool ShouldShowing();
  // A banner has appeared.
  static void BannerShowed();
  // The game does not want a banner any more.
  static void Hide();
};

}  // namespace Gearmend::ADs
