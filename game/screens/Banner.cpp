/*
 * Asks for a banner when the remote switch allows it, and tracks whether one is up. Show only
 * makes the request: the flag and the layout event change when the display event calls
 * BannerShowed. Hide drops both subscriptions, so neither a config update nor a late display
 * brings the state back.
 */
#include "game/screens/Banner.h"

#include "game/core/Services.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RemoteValue.h"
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

bool Banner::ShouldShowing() {
  // Removing first keeps Show subscribed once, however often this is called.
  Services::OnConfigLoad.Remove(&Banner::Show);
  Services::OnConfigLoad.Add(&Banner::Show);
  std::string value = "FALSE";
  auto remote = Tarnwick::RemoteConfigLink::Get();
  if (remote && remote->IsRemoteConfigLoaded()) {
    auto it = remote->RemoteConfig().find(BANNER_KEY);
    if (it != remote->RemoteConfig().end()) value = it->second;
  }
  return Tarnwick::RemoteValue::ParseBool(value).value_or(false);
}

void Banner::Show() {
  Services::OnConfigLoad.Remove(&Banner::Show);
  // With the two tests swapped, a banner already up would skip ShouldShowing and with it the
  // renewed subscription.
  if (!ShouldShowing() || active) return;
  Tarnwick::Plinth::BannerDisplayEvent.Remove(&Banner::BannerShowed);
  Tarnwick::Plinth::BannerDisplayEvent.Add(&Banner::BannerShowed);
  Tarnwick::Plinth::ShowBanner();
}

void Banner::BannerShowed() {
  active = true;
  BannerActivationChanged.Raise(true);
}

void Banner::Hide() {
  active = false;
  Services::OnConfigLoad.Remove(&Banner::Show);
  // A banner that appears later (a load under way) must not mark the game's layout as covered.
  Tarnwick::Plinth::BannerDisplayEvent.Remove(&Banner::BannerShowed);
  Tarnwick::Plinth::HideBanner();
  BannerActivationChanged.Raise(false);
}

}  // namespace Gearmend::ADs
