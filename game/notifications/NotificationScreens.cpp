/*
 * Builds the consent window, the controller and the settings switch in code, and adds them to the
 * interface builder as two named parts. Each object is switched off while its components are added
 * and their fields set, then switched on. The buttons only forward taps: the window and the switch
 * pass the answer on to the registered controller.
 */
#include "game/notifications/NotificationScreens.h"

#include "content/UiKit.h"
#include "game/notifications/AndroidNotificationsController.h"
#include "game/notifications/NotificationsConsentButton.h"
#include "game/notifications/NotificationsConsentWindow.h"
#include "game/notifications/Reminders.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/SettingsButton.h"
#include "game/screens/ShopScreens.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {
using gm::content::UiKit;

// Keeps a reference to the component rather than the raw pointer and resolves it at each tap, so a
// tap after the component is gone does nothing instead of calling into a dead object.
template <class C, class F>
void OnClick(gm::Button* b, C* component, F f) {
  gm::Ref<C> ref(component);
  b->onClick.Subscribe(
      [ref, f] {
        if (C* c = ref.Get()) f(*c);
      },
      component);
}
}  // namespace

void NotificationScreens::Register() {
  InterfaceBuilder::AddPart("notifications", [](InterfaceBuilder::Parts& parts) {
    if (parts.root) Build(*parts.root);
  });
  // The reminders switch on the settings panel, under the vibration switch.
  InterfaceBuilder::AddPart("settingsReminders", [](InterfaceBuilder::Parts& parts) {
    // The cast of a null pointer is null, so the next test covers a missing interface, a missing
    // button and a button of another type alike.
    auto* settings = dynamic_cast<SettingsButton*>(parts.ui ? parts.ui->settingsButton.Get() : nullptr);
    if (!settings || !settings->panel) return;
    gm::RectTransform& row = ShopScreens::AddSettingsRow(*settings, "notifications", "REMINDERS");
    // The switch is built at size 150 and scaled to three quarters, 112.5, so that its 64 wide
    // mark shrinks with it to 48.
    if (auto* b = BuildConsentButton(row, 0.5f, 0.5f, 0, 0))
      b->transform().SetLocalScale({0.75f, 0.75f, 0.75f});
  });
}

NotificationScreens::Parts NotificationScreens::Build(gm::Transform& canvas) {
  Parts p;
  gm::RectTransform& root = UiKit::Fill("notificationsConsentWindow", &canvas);
  root.sceneObject().SetActive(false);
  UiKit::Overlay("notificationsConsentShade", &root);
  gm::RectTransform& panel =
      UiKit::Panel("notificationsConsentPanel", &root, {0.5f, 0.5f}, {0, 0}, {900, 900});
  UiKit::Icon("notificationsConsentIcon", &panel, {0.5f, 1}, {0, -150}, {180, 180}, "reminder");
  UiKit::Text("notificationsConsentTitle", &panel, {0.5f, 1}, {0, -310}, {840, 100}, "REMINDERS",
              UiKit::Title, UiKit::Gold);
  UiKit::Text("notificationsConsentMessage", &panel, {0.5f, 0.5f}, {0, -10}, {800, 200},
              "May we remind you when a daily car is ready or new quests arrive?", UiKit::Body);
  gm::Button* accept = UiKit::MakeButton("notificationsConsentAccept", &panel, {0.5f, 0}, {0, 270},
                                         {560, UiKit::ButtonHeight}, "YES, REMIND ME", UiKit::Primary());
  gm::Button* refuse = UiKit::MakeButton("notificationsConsentRefuse", &panel, {0.5f, 0}, {0, 100},
                                         {560, 120}, "NO, THANKS", UiKit::Neutral());
  auto* window = root.sceneObject().AddComponent<NotificationsConsentWindow>();
  OnClick(accept, window, [](NotificationsConsentWindow& w) { w.SetConsent(true); });
  OnClick(refuse, window, [](NotificationsConsentWindow& w) { w.SetConsent(false); });
  // The object is switched on and then hidden through the window, which sets opacity 0, stops
  // touches and records the panel as hidden before deactivating it again. The first Show therefore
  // starts from 0 and takes the full fade of 0.15 seconds.
  root.sceneObject().SetActive(true);
  window->SetActiveImmediate(false);
  p.window = window;

  gm::SceneObject* holder = gm::SceneObject::Create("NotificationsController");
  holder->SetActive(false);
  auto* controller = holder->AddComponent<AndroidNotificationsController>();
  controller->window = gm::Ref<NotificationsConsentWindow>(window);
  // The list is copied but the reminders in it are shared with the packed set, so changing one
  // through the controller would change it for the whole process. Clone gives a separate one.
  controller->notifications = Reminders::Packed().standing;
  holder->SetActive(true);
  p.controller = controller;
  return p;
}

NotificationsConsentButton* NotificationScreens::BuildConsentButton(gm::Transform& parent, float anchorX,
                                                                    float anchorY, float x, float y) {
  gm::Button* b =
      UiKit::IconButton("notificationsConsentButton", &parent, {anchorX, anchorY}, {x, y}, 150, "reminder");
  gm::SceneObject& o = b->sceneObject();
  o.SetActive(false);
  // The switch's "on" mark over the bell.
  gm::SvgImage* on = UiKit::Icon("activeIcon", &o.transform(), {1, 0}, {-28, 28}, {64, 64}, "check");
  auto* button = o.AddComponent<NotificationsConsentButton>();
  // The icon has to be set before OnStart shows the current answer: ConsentChanged skips a missing
  // icon, and the mark would then keep its built state until the next change.
  button->activeIcon = gm::Ref<gm::SceneObject>(&on->sceneObject());
  OnClick(b, button, [](NotificationsConsentButton& c) { c.OnClick(); });
  o.SetActive(true);
  return button;
}

}  // namespace Gearmend
