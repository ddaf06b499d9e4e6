/*
 * Builds the scene objects of the daily quests and wires them together. Small helpers make a
 * reward box, a quest card, the window and the toast; each creates its objects, adds the component
 * and fills in that component's references. Build puts them under the interface, gives the quests
 * object its catalogue and window, and hangs the badge on the HUD's icon. Register hands Build to
 * the interface builder, which then runs it as a named part.
 */
#include "game/daily/DailyQuestsScreens.h"

#include <string>

#include "content/UiKit.h"
#include "game/daily/DailyQuestDisplay.h"
#include "game/daily/DailyQuests.h"
#include "game/daily/DailyQuestsButton.h"
#include "game/daily/DailyQuestsWindow.h"
#include "game/daily/FeedbackPopup.h"
#include "game/daily/QuestCatalogue.h"
#include "game/daily/RewardDisplay.h"
#include "game/notifications/Reminders.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {

using gm::content::UiKit;
using V2 = gm::Vector2;
// Anchors are fractions of the parent, with x from the left and y from the bottom, so {0.5, 1} is
// the middle of the top edge.
const V2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f};

// The handler keeps a Ref instead of the raw pointer and looks it up at each click, so a click
// with no component behind it does nothing.
template <class C, class F>
void OnClick(gm::Button* b, C* component, F f) {
  gm::Ref<C> ref(component);
  b->onClick.Subscribe(
      [ref, f] {
        if (C* c = ref.Get()) f(*c);
      },
      component);
}

// The amount reads "0" only until the display is initialized with a real reward, as
// DailyQuestsWindow::Show does for the bonus.
RewardDisplay* Reward(const std::string& name, gm::Transform* parent, V2 anchor, V2 pos) {
  gm::RectTransform& box = UiKit::Box(name, parent, anchor, pos, {220, 90});
  auto* display = box.sceneObject().AddComponent<RewardDisplay>();
  UiKit::Icon(name + "Icon", &box, kLeft, {40, 0}, {76, 76}, "coin");
  display->coinsAmount =
      UiKit::Text("coinsAmount", &box, kLeft, {140, 0}, {140, 80}, "0", UiKit::Body, UiKit::Gold);
  return display;
}

DailyQuestDisplay* Card(int i, gm::Transform* parent, DailyQuestsWindow* window) {
  const std::string name = "questDisplay" + std::to_string(i);
  // Cards are 280 apart and 260 high, which leaves a gap of 20: their offsets are -405, -685 and
  // -965 for i = 0, 1 and 2. A taller card needs a larger step here.
  gm::RectTransform& card = UiKit::Panel(name, parent, kTop, {0, -405 - 280.0f * static_cast<float>(i)},
                                         {900, 260}, gm::Color::White(), UiKit::PanelRim, 32);
  auto* d = card.sceneObject().AddComponent<DailyQuestDisplay>();
  d->background = card.sceneObject().GetComponent<gm::SvgImage>();
  d->icon = UiKit::Icon("icon", &card, kLeft, {95, 0}, {130, 130}, "quests");
  d->objectiveLabel = UiKit::Text("objectiveLabel", &card, {0, 1}, {405, -68}, {440, 110}, "", UiKit::Body,
                                  UiKit::TextColor, gm::TextAnchor::MiddleLeft);
  // Room for three lines between the title and the bar: the longest quests wrap that far.
  d->descriptionLabel = UiKit::Text("descriptionLabel", &card, {0, 0}, {415, 84}, {460, 104}, "", 28,
                                    UiKit::TextDim, gm::TextAnchor::MiddleLeft);
  d->descriptionLabel->SetWrap(true);
  gm::Image* bar = UiKit::Bar("paddle", &card, {0, 0}, {405, 24}, {440, 16}, UiKit::Gold);
  // The display gets the parent of the image that Bar returns, not the image itself.
  d->paddle = &bar->transform().parent()->sceneObject();
  d->rewardDisplay = Reward("rewardDisplay", &card, kRight, {-130, 0});
  // The reward, this button and the check mark share one anchor and offset, so they overlap
  // whenever more than one of them is visible.
  gm::Button* claim =
      UiKit::MakeButton("claimButton", &card, kRight, {-130, 0}, {220, 120}, "CLAIM", UiKit::Primary());
  d->claimButton = &claim->sceneObject();
  OnClick(claim, d, [](DailyQuestDisplay& x) { x.OnClick(); });
  gm::SvgImage* done = UiKit::Icon("completionIndicator", &card, kRight, {-130, 0}, {110, 110}, "check");
  done->SetColor(UiKit::Good);
  d->completionIndicator = &done->sceneObject();
  // Tapping an unfinished quest's card opens its hint.
  gm::RectTransform& hint =
      UiKit::Panel("descriptionPanel", &card, kBottom, {0, -60}, {900, 110}, UiKit::Ink);
  UiKit::Text("descriptionHint", &hint, kCentre, {0, 0}, {860, 90}, "KEEP PLAYING TO COMPLETE IT",
              UiKit::Small, UiKit::TextDim);
  d->descriptionPanel = &hint.sceneObject();
  // A tap on the card and a press of the claim button both reach DailyQuestDisplay::OnClick, which
  // is not told which of the two it was.
  auto* tap = card.sceneObject().AddComponent<gm::Button>();
  tap->SetTargetGraphic(d->background.Get());
  OnClick(tap, d, [](DailyQuestDisplay& x) { x.OnClick(); });
  (void)window;
  d->notification = Reminders::Packed().dailyQuests;
  return d;
}

DailyQuestsWindow* Window(gm::Transform* parent) {
  gm::RectTransform& screen = UiKit::Fill("dailyQuestsWindow", parent);
  // Switched off before the component is added, so that building the interface does not open the
  // window; DailyQuestsWindow::Show turns it on.
  screen.sceneObject().SetActive(false);
  auto* w = screen.sceneObject().AddComponent<DailyQuestsWindow>();
  UiKit::Overlay("dailyQuestsShade", &screen);
  gm::RectTransform& panel = UiKit::Panel("dailyQuestsPanel", &screen, kCentre, {0, 0}, {980, 1560});
  UiKit::Icon("dailyQuestsTitleIcon", &panel, kTop, {-360, -95}, {100, 100}, "quests");
  UiKit::Text("dailyQuestsTitle", &panel, kTop, {60, -95}, {720, 100}, "DAILY QUESTS", UiKit::Title,
              UiKit::Gold);
  w->timer = UiKit::Text("timer", &panel, kTop, {0, -225}, {900, 120}, "REMAINING TIME\n00:00:00",
                         UiKit::Small, UiKit::TextDim);
  // The count matches DailyQuests::_questsPerDay and has to change with it: Show hides a card that
  // has no quest, but a quest without a card is not displayed.
  for (int i = 0; i < 3; ++i) w->questDisplays.emplace_back(Card(i, &panel, w));
  gm::RectTransform& all = UiKit::Panel("allCompleted", &panel, kBottom, {0, 370}, {900, 140}, UiKit::Card);
  UiKit::Text("allCompletedCaption", &all, kLeft, {300, 22}, {540, 60}, "ALL THREE DONE", UiKit::Body,
              UiKit::TextColor, gm::TextAnchor::MiddleLeft);
  w->allCompletedProgressLabel =
      UiKit::Text("allCompletedProgressLabel", &all, kLeft, {300, -36}, {540, 50}, "0 / 3", UiKit::Small,
                  UiKit::TextDim, gm::TextAnchor::MiddleLeft);
  w->allCompletedRewardDisplay = Reward("allCompletedRewardDisplay", &all, kRight, {-150, 0});
  // The window's own buttons, apart from the cards' (scripts press "claimArea/claimButton").
  gm::RectTransform& area = UiKit::Box("claimArea", &panel, kBottom, {0, 140}, {900, 280});
  gm::Button* claim = UiKit::MakeButton("claimButton", &area, kTop, {0, -80}, {560, UiKit::ButtonHeight},
                                        "CLAIM", UiKit::Primary(), "coin");
  w->claimButton = &claim->sceneObject();
  OnClick(claim, w, [](DailyQuestsWindow& x) { x.Claim(); });
  gm::Button* close =
      UiKit::MakeButton("closeButton", &area, kBottom, {0, 60}, {400, 100}, "CLOSE", UiKit::Neutral());
  OnClick(close, w, [](DailyQuestsWindow& x) { x.Hide(); });
  // DailyQuestsWindow::SendNotification sends this reminder after a claim; the cards are given the
  // same packed entry.
  w->notification = Reminders::Packed().dailyQuests;
  return w;
}

FeedbackPopup* Toast(gm::Transform* parent) {
  gm::RectTransform& panel = UiKit::Panel("feedbackPopup", parent, kTop, {0, -430}, {860, 170});
  auto* f = panel.sceneObject().AddComponent<FeedbackPopup>();
  f->icon = UiKit::Icon("icon", &panel, kLeft, {90, 0}, {110, 110}, "quests");
  f->objective = UiKit::Text("objective", &panel, kLeft, {430, 28}, {540, 70}, "", UiKit::Body,
                             UiKit::TextColor, gm::TextAnchor::MiddleLeft);
  f->progressLabel = UiKit::Text("progressLabel", &panel, kLeft, {430, -36}, {540, 56}, "", UiKit::Small,
                                 UiKit::Gold, gm::TextAnchor::MiddleLeft);
  // Both result icons sit in the same place. FeedbackPopup::Bind turns on at most one, since the
  // check also requires that the attempt did not fail.
  gm::SvgImage* ok = UiKit::Icon("okIcon", &panel, kRight, {-90, 0}, {100, 100}, "check");
  ok->SetColor(UiKit::Good);
  f->okIcon = ok;
  f->failIcon = UiKit::Icon("failIcon", &panel, kRight, {-90, 0}, {100, 100}, "cross");
  return f;
}

}  // namespace

DailyQuestsScreens::Built DailyQuestsScreens::Build(InterfaceBuilder::Parts& parts) {
  Built out;
  // Without a canvas root there is nothing to attach to, so the caller gets a Built with three
  // null pointers.
  if (!parts.root) return out;
  // The toast goes under the panels when there are any and under the root otherwise, while the
  // window is placed directly under the root.
  gm::Transform* under = parts.panels ? static_cast<gm::Transform*>(parts.panels) : parts.root;
  gm::SceneObject* holder = gm::SceneObject::Create("dailyQuests", parts.root);
  // The holder is off while the quests component receives its catalogue and its window, and is
  // turned on only afterwards. Activating it earlier would let the component start before either
  // was in place.
  holder->SetActive(false);
  out.quests = holder->AddComponent<DailyQuests>();
  QuestCatalogue::Build(*out.quests);
  out.feedback = Toast(under);
  out.window = Window(parts.root);
  out.quests->questsWindow = out.window;
  holder->SetActive(true);

  // The HUD's quests button opens the window and carries the badge.
  UserInterface* ui = parts.ui;
  // The button and its icon are optional: without them the quests, the window and the toast are
  // still built, but this code adds no badge and no click to open the window.
  if (ui && ui->dailyQuestsButon) {
    gm::Transform* icon = ui->dailyQuestsButon->transform().Find("dailyQuestsIcon");
    if (icon) {
      gm::Image* badge = UiKit::Icon("indicator", icon, {1, 1}, {-18, -18}, {52, 52}, "badge");
      auto* button = icon->sceneObject().AddComponent<DailyQuestsButton>();
      button->indicator = badge;
      // The click is wired only if the icon already has a button of its own; the badge works
      // either way.
      if (auto* b = icon->sceneObject().GetComponent<gm::Button>())
        OnClick(b, button, [](DailyQuestsButton& x) { x.OnClick(); });
    }
  }
  return out;
}

void DailyQuestsScreens::Register() {
  // The builder has no use for the returned pointers, so they are dropped here; the objects
  // themselves stay in the scene.
  InterfaceBuilder::AddPart("dailyQuests", [](InterfaceBuilder::Parts& parts) { Build(parts); });
}

}  // namespace Gearmend
