#include "game/screens/Banner.h"

#include "platform/core/StaticRegistry.h"

namespace Gearmend::ADs {

gm::Event<bool> Banner::BannerActivationChanged;

namespace {
bool active = false;
const bool registered = gm::StaticRegistry::Register([] {
  active = false;
  Banner::BannerActivationChanged.Clear();
});
}  // namespace

bool Banner::IsActive() {
  (void)registered;
  return active;
}

void Banner::BannerShowed() {
  active = true;
  BannerActivationChanged.Raise(true);
}

void Banner::Hide() {
  active = false;
  BannerActivationChanged.Raise(false);
}

}  // namespace Gearmend::ADs
