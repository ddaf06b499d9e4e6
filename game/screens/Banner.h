#pragma once
#include "platform/core/Event.h"

namespace Gearmend::ADs {

// The game's view of the banner ad: whether one is on screen, and a change event for the layout. The
// decision to show one (remote switch) and the calls into the ads kit arrive with the kit; until then
// nothing shows a banner and the layout stays in its authored place.
class Banner {
 public:
  static constexpr const char* BANNER_KEY = "AD_BANNER_ENABLED";

  static gm::Event<bool> BannerActivationChanged;

  static bool IsActive();
  // A banner has appeared.
  static void BannerShowed();
  // The banner is gone.
  static void Hide();
};

}  // namespace Gearmend::ADs
