/*
 * Builds the game's interface in code as one canvas tree and wires it to UserInterface. Build
 * makes an inactive root, and the helpers above it add one area after another: they create widgets
 * through UiKit, store them in the fields of UserInterface or of a panel's component, and
 * subscribe the button clicks. The shop panels come from ShopScreens and are reached partly
 * through hooks. Parts added with AddPart are built last, and then the root is switched on.
 * Creation order matters: later siblings draw over earlier ones, and some steps read fields that
 * earlier steps set.
 */
#include "game/screens/InterfaceBuilder.h"

#include <string>
#include <utility>
#include <vector>

#include "content/UiKit.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/screens/AlphaAnim.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/Colors.h"
#include "game/screens/CrossPromo.h"
#include "game/screens/DynoTest.h"
#include "game/screens/Inaccuracy.h"
#include "game/screens/LevelProgress.h"
#include "game/screens/ObjectsShop.h"
#include "game/screens/Offers.h"
#include "game/screens/Parameters.h"
#include "game/screens/PhaseControl.h"
#include "game/screens/PhasePrecision.h"
#include "game/screens/PopUp.h"
#include "game/screens/QualityControl.h"
#include "game/screens/RateUs.h"
#include "game/screens/RewardAnimation.h"
#include "game/screens/RimsShop.h"
#include "game/screens/SettingsButton.h"
#include "game/screens/ShopScreens.h"
#include "game/screens/Summary.h"
#include "game/screens/ToolProgress.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {

using gm::content::UiKit;
using V2 = gm::Vector2;

// Anchors are fractions of the parent, with (0, 0) at the bottom left and (1, 1) at the top right.
// Offsets count from the anchor with y upwards, so a widget hung from kTop needs a negative y, and
// one from kTopRight a negative x as well, such as {-230, -72} for the level label.
const V2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kTopLeft{0, 1}, kTopRight{1, 1};

// A full-screen panel of component T.
template <class T>
T* Screen(const std::string& name, gm::Transform* parent) {
  // The component sits on the panel's own scene object, so the returned pointer is not the
  // caller's to delete.
  gm::RectTransform& rt = UiKit::Fill(name, parent);
  return rt.sceneObject().AddComponent<T>();
}

// A panel of component T with the look's rounded background.
template <class T>
T* Card(const std::string& name, gm::Transform* parent, V2 anchor, V2 pos, V2 size,
        gm::Color face = UiKit::PanelFace) {
  gm::RectTransform& rt = UiKit::Panel(name, parent, anchor, pos, size, face);
  return rt.sceneObject().AddComponent<T>();
}

// Runs f on the component when the button is clicked. The handler holds a Ref instead of the raw
// pointer and looks it up at the click, so a click after the component is gone does nothing. The
// component is also passed to Subscribe as the second argument.
template <class C, class F>
void OnClick(gm::Button* b, C* component, F f) {
  gm::Ref<C> ref(component);
  b->onClick.Subscribe(
      [ref, f] {
        if (C* c = ref.Get()) f(*c);
      },
      component);
}

// The pointer form of dynamic_cast gives null when the transform is not a RectTransform. The
// component itself must not be null, as it is dereferenced first.
gm::RectTransform* RectOf(gm::Component* c) {
  return dynamic_cast<gm::RectTransform*>(&c->transform());
}

// The parts other modules add, by name (a second registration of a name replaces the first).
std::vector<std::pair<std::string, std::function<void(InterfaceBuilder::Parts&)>>>& ExtraParts() {
  // A static inside the function is constructed on first use, so AddPart can be called from
  // another file's static initialiser without depending on the order in which files are
  // initialised.
  static std::vector<std::pair<std::string, std::function<void(InterfaceBuilder::Parts&)>>> parts;
  return parts;
}

gm::SceneObject* ObjectOf(gm::Component* c) {
  return &c->sceneObject();
}

// ---- the parts ----

void TopBar(UserInterface& ui, gm::Transform* root) {
  gm::RectTransform& coins = UiKit::Panel("coinsContainer", root, kTopLeft, {210, -100}, {360, 110},
                                          UiKit::Card, UiKit::PanelRim, 55);
  // A display, not a button: touches on it work the car.
  coins.sceneObject().GetComponent<gm::SvgImage>()->SetRaycastTarget(false);
  UiKit::Icon("coinsIcon", &coins, {0, 0.5f}, {58, 0}, {96, 96}, "coin");
  // Shifted 40 to the right of centre to leave room for the coin icon at the left edge.
  ui.coinsLabel = UiKit::Text("coinsLabel", &coins, kCentre, {40, 0}, {250, 90}, "0", UiKit::Heading,
                              UiKit::TextColor, gm::TextAnchor::MiddleCenter);
  // Build later reads this field as the target of the coin animation, so TopBar has to run before
  // that step.
  ui.coinsContainer = &coins;
  ui.levelLabel = UiKit::Text("levelLabel", root, kTopRight, {-230, -72}, {380, 64}, "LEVEL 1", UiKit::Body);
  ui.levelBar = UiKit::Bar("levelBar", root, kTopRight, {-230, -128}, {380, 44}, UiKit::Good);
}

void TapToPlay(UserInterface& ui, gm::Transform* root) {
  // Above the colour bar (370 to 670 from the bottom) and between the stage arrows at the screen's edges.
  auto* prompt = Card<AlphaAnim>("tapToPlay", root, kBottom, {0, 780}, {700, 180},
                                 gm::Color(0.12f, 0.16f, 0.27f, 0.55f));
  // The prompt is only a picture: a tap on it reaches the touch surface beneath and works the car.
  prompt->GetComponent<gm::SvgImage>()->SetRaycastTarget(false);
  gm::Label* words = UiKit::Text("tapToPlayLabel", &prompt->transform(), kCentre, {-75, 0}, {500, 100},
                                 "TAP TO PLAY", UiKit::Heading);
  words->SetRaycastTarget(false);
  // The hand taps beside the words, never over them.
  gm::SvgImage* hand =
      UiKit::Icon("tapToPlayHand", &prompt->transform(), kCentre, {250, 10}, {110, 140}, "hand");
  hand->SetRaycastTarget(false);
  // The hand bobs between y 10 and y -20 at an unchanged x. One way takes 0.45 seconds, so a full
  // tap takes 0.9, and a loop count of -1 repeats it without end.
  gm::Tweens::Move(hand->transform(), {250, -20, 0}, 0.45f)
      ->SetEase(gm::EaseType::InOutQuad)
      .SetLoops(-1, gm::LoopType::Yoyo);
  ui.tapToPlay = prompt;
}

void PhaseAndStageControls(UserInterface& ui, gm::Transform* root) {
  auto* phase = Screen<PhaseControl>("phaseControl", root);
  gm::Transform* p = &phase->transform();
  // The phase's progress with one pointer per stage (corner 0, 1, 3, 4, roof).
  gm::RectTransform& holder = UiKit::Box("phasePrecision", p, kTop, {0, -250}, {700, 120});
  // Kept off until the bar and the five pointers are assigned, so that PhasePrecision does not
  // come to life with half its fields empty.
  holder.sceneObject().SetActive(false);
  auto* precision = holder.sceneObject().AddComponent<PhasePrecision>();
  precision->phaseBar = UiKit::Bar("phaseBar", &holder, kTop, {0, -22}, {700, 44}, UiKit::Gold);
  // Stage index to caption: index 0 reads CORNER 1, index 3 reads CORNER 4 and index 4 reads ROOF.
  // The five labels share one position, so they are readable only one at a time. A new stage needs
  // both a name here and a higher loop limit.
  const char* pointerNames[] = {"CORNER 1", "CORNER 2", "CORNER 3", "CORNER 4", "ROOF"};
  for (int i = 0; i < 5; ++i) {
    gm::Label* l = UiKit::Text("stagePointer" + std::to_string(i), &holder, kBottom, {0, 20}, {700, 50},
                               pointerNames[i], UiKit::Small, UiKit::TextDim);
    precision->stagePointers.emplace_back(&l->sceneObject());
  }
  holder.sceneObject().SetActive(true);

  // Made before the done button and at the same position, so the glow lies behind it. It is 640
  // wide against the button's 520, which leaves 60 showing on either side.
  gm::SvgImage* glow = UiKit::Icon("doneHighlight", p, kBottom, {0, 210}, {640, 300}, "glow");
  glow->SetColor(UiKit::Gold);
  ui.doneHighlight = &glow->sceneObject();
  gm::Button* done = UiKit::MakeButton("doneButton", p, kBottom, {0, 210}, {520, UiKit::ButtonHeight},
                                       "PAINT", UiKit::Primary(), "check");
  // The caption is looked up by the button's name followed by "Label", so renaming the button
  // means changing this string too. It is stored so that the text can be changed after PAINT.
  ui.doneLabels.emplace_back(
      done->sceneObject().transform().Find("doneButtonLabel")->sceneObject().GetComponent<gm::Label>());
  OnClick(done, &ui, [](UserInterface& u) { u.Done(); });
  ui.phaseControl = phase;

  // The stage arrows stand above the colour bar (370 to 670 from the bottom), so they can be pressed while
  // painting too.
  auto* stage = Screen<AlphaAnim>("stageControl", root);
  gm::Button* prev =
      UiKit::IconButton("previousStageButton", &stage->transform(), {0, 0}, {110, 780}, 150, "arrow_left");
  gm::Button* next =
      UiKit::IconButton("nextStageButton", &stage->transform(), {1, 0}, {-110, 780}, 150, "arrow_right");
  OnClick(prev, &ui, [](UserInterface& u) { u.Previous(); });
  OnClick(next, &ui, [](UserInterface& u) { u.Next(); });
  ui.stageButtons = {&prev->sceneObject(), &next->sceneObject()};
  ui.stageControl = stage;
}

void CornerButtons(UserInterface& ui, gm::Transform* root) {
  gm::RectTransform& settingsBox = UiKit::Box("settingsButton", root, kTopRight, {-90, -240}, {120, 120});
  settingsBox.sceneObject().SetActive(false);
  auto* settings = settingsBox.sceneObject().AddComponent<SettingsButton>();
  // The sliding panel lies under the gear, beside it in the tree (hiding the button slides it closed).
  ShopScreens::BuildSettingsPanel(*root, *settings);
  // BuildSettingsPanel has just added its panel to the same root, after this box. Moving the box
  // to the end puts the gear back above the panel; without it the panel would cover the gear.
  settingsBox.transform().SetAsLastSibling();
  gm::Button* gear = UiKit::IconButton("settingsIcon", &settings->transform(), kCentre, {0, 0}, 110, "gear");
  OnClick(gear, settings, [](SettingsButton& x) { x.ToggleSettings(); });
  settingsBox.sceneObject().SetActive(true);
  auto* quests = UiKit::Box("dailyQuestsButon", root, kTopLeft, {90, -240}, {120, 120})
                     .sceneObject()
                     .AddComponent<AlphaAnim>();
  UiKit::IconButton("dailyQuestsIcon", &quests->transform(), kCentre, {0, 0}, 110, "quests");
  ui.settingsButton = settings;
  ui.dailyQuestsButon = quests;
}

// The video square in the menu, under the daily quests button: the clip's texture and a button over it.
void CrossPromoSquare(UserInterface& ui, gm::Transform* root) {
  gm::RectTransform& holder = UiKit::Fill("CrossPromo", root);
  auto* square = holder.sceneObject().AddComponent<CrossPromo>();
  auto* panel = Card<AlphaAnim>("CrossPromoPanel", &holder, kTopLeft, {190, -520}, {300, 300});
  gm::RectTransform& video = UiKit::Box("CrossPromoVideo", &panel->transform(), kCentre, {0, 0}, {256, 256});
  auto* picture = video.sceneObject().AddComponent<gm::Image>();
  // The texture is 256 by 256, the same as the box that shows it, so the clip is not stretched.
  // The square and the picture share it: the square keeps it as renderTexture while the picture
  // displays it.
  square->renderTexture = std::make_shared<gm::RenderTexture>(256, 256, 0);
  picture->SetTexture(square->renderTexture);
  auto* button = video.sceneObject().AddComponent<gm::Button>();
  // The button has no look of its own and uses the video picture as its graphic, so the clip
  // itself is what the player presses.
  button->SetTargetGraphic(picture);
  OnClick(button, square, [](CrossPromo& c) { c.OnClick(); });
  square->host = &video.sceneObject();
  square->panel = panel;
  // The square starts hidden, without a fade, and waits for the hook below to be called with true.
  panel->SetActiveImmediate(false);
  gm::Ref<CrossPromo> ref(square);
  // UserInterface reaches the square through this hook: true shows it and false hides it. Once the
  // square is gone the call does nothing.
  ui.hooks.crossPromotion = [ref](bool show) {
    if (CrossPromo* c = ref.Get()) show ? c->Show() : c->Hide();
  };
}

void QualityPanels(UserInterface& ui, gm::Transform* root) {
  auto* qc = Card<QualityControl>("qualityControl", root, kCentre, {0, -300}, {860, 360});
  UiKit::Text("qualityControlTitle", &qc->transform(), kTop, {0, -80}, {800, 90}, "QUALITY CONTROL",
              UiKit::Heading);
  qc->progressBar = UiKit::Bar("progressBar", &qc->transform(), kBottom, {0, 110}, {700, 60}, UiKit::Good);
  ui.qualityControl = qc;

  gm::RectTransform& panel = UiKit::Panel("inaccuracy", root, kBottom, {0, 430}, {900, 560});
  // Off while the fields are filled: Inaccuracy::OnCreate subscribes to fixButton and
  // continueButton and skips one that is null, so both must be assigned before it runs or their
  // clicks would have no effect.
  panel.sceneObject().SetActive(false);
  auto* spots = panel.sceneObject().AddComponent<Inaccuracy>();
  spots->label =
      UiKit::Text("label", &panel, kTop, {0, -100}, {840, 160}, Inaccuracy::Plural, UiKit::Heading);
  spots->fixButton = UiKit::MakeButton("fixButton", &panel, kBottom, {0, 290}, {640, UiKit::ButtonHeight},
                                       "FIX", UiKit::VideoStyle(), "video");
  spots->continueButton = UiKit::MakeButton("continueButton", &panel, kBottom, {0, 110},
                                            {640, UiKit::ButtonHeight}, "CONTINUE", UiKit::Neutral());
  gm::Ref<UserInterface> u(&ui);
  // Inaccuracy::Continue calls this after hiding the panel and before it tells Manager that the
  // fix was declined. The Ref turns it into a no-op once the interface is gone.
  spots->done = [u] {
    if (u) u->Done();
  };
  panel.sceneObject().SetActive(true);
  ui.inaccuracy = spots;
}

void SummaryPanel(UserInterface& ui, gm::Transform* root) {
  auto* s = Screen<Summary>("summary", root);
  gm::Transform* t = &s->transform();
  gm::RectTransform& top = UiKit::Panel("summaryTop", t, kTop, {0, -395}, {960, 450});
  // The rays turn behind the stars and the title.
  gm::SvgImage* rays = UiKit::Icon("rays", &top, kTop, {0, -190}, {440, 440}, "rays");
  UiKit::Text("summaryTitle", &top, kTop, {0, -65}, {900, 100}, "CAR RESTORED!", UiKit::Title, UiKit::Gold);
  s->rays = &rays->transform();
  for (int i = 0; i < 3; ++i) {
    // Gives x = -170, 0 and 170 for the three stars. The middle one is raised by 15, to y -175
    // against -190 for its neighbours. The empty slot and the full star use the same sums, so keep
    // them equal; the slot is made first and therefore lies beneath its star.
    float x = (static_cast<float>(i) - 1) * 170;
    UiKit::Icon("starSlot" + std::to_string(i), &top, kTop, {x, -190 + (i == 1 ? 15.0f : 0.0f)}, {140, 140},
                "star_empty");
    gm::SvgImage* star = UiKit::Icon("star" + std::to_string(i), &top, kTop,
                                     {x, -190 + (i == 1 ? 15.0f : 0.0f)}, {140, 140}, "star");
    s->stars.emplace_back(&star->sceneObject());
  }
  gm::Image* bar = UiKit::Bar("precisionBar", &top, kBottom, {0, 105}, {800, 56}, UiKit::Gold);
  s->precisionBar = bar;
  // The markers hang on the bar image's parent and not on the image itself, so moving or resizing
  // the image does not carry them along.
  gm::Transform* track = bar->transform().parent();
  for (int i = 0; i < 3; ++i) {
    gm::RectTransform& marker =
        UiKit::Box("precisionThreshold" + std::to_string(i), track, kCentre, {0, 0}, {8, 70});
    marker.sceneObject().AddComponent<gm::Image>()->SetColor(UiKit::TextColor);
    marker.sceneObject().GetComponent<gm::Image>()->SetRaycastTarget(false);
    // Marker i and label i belong together, and the label is a child of its marker, so it moves
    // with it. The markers start stacked in the centre with empty texts; their final places are
    // not set here.
    s->precisionThresholds.emplace_back(&marker);
    s->precisionLabels.emplace_back(UiKit::Text("precisionLabel" + std::to_string(i), &marker, kTop, {0, 24},
                                                {120, 40}, "", UiKit::Small, UiKit::TextDim));
  }
  s->precisionLabel = UiKit::Text("precisionLabel", &top, kBottom, {0, 38}, {400, 76}, "0%", UiKit::Heading);

  gm::RectTransform& power = UiKit::Panel("powerContainer", t, kTop, {0, -685}, {640, 100}, UiKit::Card);
  // The two power labels are children of this container, so switching it off hides both figures at
  // once.
  s->powerContainer = &power.sceneObject();
  s->powerHP = UiKit::Text("powerHP", &power, {0.25f, 0.5f}, {0, 0}, {300, 80}, "0 HP", UiKit::Body);
  s->powerKW =
      UiKit::Text("powerKW", &power, {0.75f, 0.5f}, {0, 0}, {300, 80}, "0 KW", UiKit::Body, UiKit::TextDim);

  // The reward buttons: coins and experience, the multiplied one for a video.
  gm::Button* multiplied =
      UiKit::MakeButton("multipliedButton", t, kBottom, {0, 420}, {760, 190}, "", UiKit::VideoStyle());
  UiKit::Icon("multipliedButtonIcon", &multiplied->transform(), {0, 0.5f}, {80, 6}, {90, 90}, "video");
  s->multiplier = UiKit::Text("multiplier", &multiplied->transform(), {0, 0.5f}, {190, 6}, {120, 90}, "X3",
                              UiKit::Heading, UiKit::Gold);
  s->multipliedReward = UiKit::Text("multipliedReward", &multiplied->transform(), kCentre, {110, 30},
                                    {420, 80}, "0", UiKit::Heading);
  s->multipliedExp = UiKit::Text("multipliedExp", &multiplied->transform(), {1, 0.5f}, {-300, -36}, {300, 50},
                                 "0", UiKit::Small, UiKit::TextDim, gm::TextAnchor::MiddleRight);
  gm::Button* normal =
      UiKit::MakeButton("normalButton", t, kBottom, {0, 200}, {760, 190}, "", UiKit::Primary());
  UiKit::Icon("normalButtonIcon", &normal->transform(), {0, 0.5f}, {80, 6}, {90, 90}, "coin");
  s->normalReward =
      UiKit::Text("normalReward", &normal->transform(), kCentre, {60, 30}, {500, 80}, "0", UiKit::Heading);
  s->normalExp = UiKit::Text("normalExp", &normal->transform(), {1, 0.5f}, {-300, -36}, {300, 50}, "0",
                             UiKit::Small, UiKit::TextDim, gm::TextAnchor::MiddleRight);
  // The unit is a separate label beside the figure, so multipliedExp can be set to a bare number.
  // The figure is aligned right and the unit left, which keeps them next to each other whatever
  // the number's length.
  UiKit::Text("multipliedExpUnit", &multiplied->transform(), {1, 0.5f}, {-90, -36}, {100, 50}, "XP",
              UiKit::Small, UiKit::TextDim, gm::TextAnchor::MiddleLeft);
  UiKit::Text("normalExpUnit", &normal->transform(), {1, 0.5f}, {-90, -36}, {100, 50}, "XP", UiKit::Small,
              UiKit::TextDim, gm::TextAnchor::MiddleLeft);
  s->normalButton = &normal->sceneObject();
  s->multipliedButton = &multiplied->sceneObject();
  // The flag tells the two sales apart: false for the normal reward, true for the multiplied one.
  OnClick(normal, s, [](Summary& x) { x.Sell(false); });
  OnClick(multiplied, s, [](Summary& x) { x.Sell(true); });
  ui.summary = s;
}

void OffersPanel(UserInterface& ui, gm::Transform* root) {
  gm::RectTransform& panel = UiKit::Panel("offers", root, kBottom, {0, 430}, {900, 720});
  auto* o = panel.sceneObject().AddComponent<Offers>();
  UiKit::Text("offersTitle", &panel, kTop, {0, -65}, {840, 90}, "BUYERS' OFFERS", UiKit::Heading,
              UiKit::Gold);
  gm::RectTransform& view = UiKit::Box("offersView", &panel, kTop, {0, -320}, {750, 400});
  // Clips the strip to the view. The view is 750 wide and the strip 2250, so one page of the three
  // is visible when the strip rests on a page.
  view.sceneObject().AddComponent<gm::RectMask>();
  // The strip's left edge at the view's: page i shows when the strip is moved i pages left.
  gm::RectTransform& strip = gm::RectTransform::Create("content", &view);
  strip.SetLayout({0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {2250, 400});
  o->content = &strip;
  for (int i = 0; i < 3; ++i) {
    // Each page has a slot 750 wide and is placed at the slot's middle: x = 375, 1125 and 1875. A
    // page is 700 wide, so neighbours stand 50 apart. The count of three also appears in the
    // strip's width of 2250 and in the "/3" caption, which must change with it.
    gm::RectTransform& page =
        UiKit::Panel("offer" + std::to_string(i), &strip, {0, 0.5f},
                     {375 + 750.0f * static_cast<float>(i), 0}, {700, 380}, UiKit::Card);
    o->offerImages.emplace_back(
        UiKit::Icon("offerImage", &page, {0, 0.5f}, {150, 20}, {220, 220}, "buyer_0"));
    UiKit::Text("offerNumber", &page, {0, 0}, {150, 60}, {240, 50}, "BUYER " + std::to_string(i + 1) + "/3",
                UiKit::Small, UiKit::TextDim);
    // The coin before the figure, on its line.
    UiKit::Icon("offerCoin", &page, {0.5f, 0.5f}, {10, 20}, {90, 90}, "coin");
    o->rewardLabels.emplace_back(UiKit::Text("rewardLabel", &page, kCentre, {215, 20}, {300, 100}, "0",
                                             UiKit::Title, UiKit::Gold, gm::TextAnchor::MiddleLeft));
  }
  // Loads the paths of five buyer pictures, buyer_0 to buyer_4, for three pages, so there are more
  // faces than offers. The pages themselves start with buyer_0.
  for (int i = 0; i < 5; ++i) o->offerSprites.push_back(UiKit::IconPath("buyer_" + std::to_string(i)));
  gm::Button* take = UiKit::MakeButton("takeOfferButton", &panel, kBottom, {-205, 100},
                                       {380, UiKit::ButtonHeight}, "SELL", UiKit::Primary(), "coin");
  gm::Button* next = UiKit::MakeButton("nextButton", &panel, kBottom, {205, 100}, {380, UiKit::ButtonHeight},
                                       "NEXT", UiKit::Neutral(), "arrow_right");
  // Has the same place and size as the next button, so the two are alternatives and should not be
  // shown together. Offers keeps both objects to switch between them.
  gm::Button* best = UiKit::MakeButton("bestButton", &panel, kBottom, {205, 100}, {380, UiKit::ButtonHeight},
                                       "BEST", UiKit::VideoStyle(), "video");
  o->nextButton = &next->sceneObject();
  o->bestButton = &best->sceneObject();
  OnClick(take, o, [](Offers& x) { x.Sell(); });
  OnClick(next, o, [](Offers& x) { x.NextOffer(); });
  OnClick(best, o, [](Offers& x) { x.BestOffer(); });
  ui.offers = o;
}

void ProgressPanels(UserInterface& ui, gm::Transform* root) {
  // Tools towards their unlock.
  auto* tp = Card<ToolProgress>("toolProgress", root, kCentre, {0, -100}, {900, 1000});
  gm::Transform* t = &tp->transform();
  UiKit::Text("toolProgressTitle", t, kTop, {0, -80}, {840, 90}, "NEXT TOOL", UiKit::Heading, UiKit::Gold);
  // Made before the lock and the tool pictures at the same point, so the rays lie behind them.
  tp->rays = &UiKit::Icon("rays", t, kTop, {0, -390}, {560, 560}, "rays")->sceneObject();
  tp->locked = &UiKit::Icon("locked", t, kTop, {0, -390}, {220, 220}, "lock")->sceneObject();
  gm::RectTransform& unlocked = UiKit::Box("unlocked", t, kTop, {0, -390}, {320, 320});
  tp->unlocked = &unlocked.sceneObject();
  // Both tool pictures fill the same spot inside the unlocked box, the dyno at index 0 and the
  // drill at index 1. The names and speeds below follow the same order, so a new tool needs an
  // entry in each of the three lists.
  for (auto [name, icon] : {std::pair{"tool0", "dyno"}, std::pair{"tool1", "drill"}})
    tp->tools.emplace_back(&UiKit::Icon(name, &unlocked, kCentre, {0, 0}, {280, 240}, icon)->sceneObject());
  tp->names = {"DYNAMOMETER", "DRILL"};
  tp->speeds = {90, 120};
  tp->nameLabel = UiKit::Text("nameLabel", t, kTop, {0, -640}, {840, 90}, "", UiKit::Heading);
  // Holds the bar and its percentage, so both can be shown or hidden through this one object.
  gm::RectTransform& progress = UiKit::Box("progress", t, kTop, {0, -680}, {760, 140});
  tp->progress = &progress.sceneObject();
  tp->bar = UiKit::Bar("bar", &progress, kTop, {0, -30}, {720, 60}, UiKit::Good);
  tp->progressLabel = UiKit::Text("progressLabel", &progress, kBottom, {0, 30}, {400, 60}, "0%", UiKit::Body);
  gm::Button* cont = UiKit::MakeButton("continueButton", t, kBottom, {0, 110}, {560, UiKit::ButtonHeight},
                                       "CONTINUE", UiKit::Primary());
  // An AlphaAnim on the button's own object lets it be shown and hidden apart from the card around
  // it.
  tp->continueButton = cont->sceneObject().AddComponent<AlphaAnim>();
  OnClick(cont, tp, [](ToolProgress& x) { x.Hide(); });
  ui.toolProgress = tp;

  // The level's experience.
  auto* lp = Card<LevelProgress>("levelProgress", root, kCentre, {0, -100}, {900, 900});
  gm::Transform* l = &lp->transform();
  UiKit::Text("levelProgressTitle", l, kTop, {0, -80}, {840, 90}, "GARAGE LEVEL", UiKit::Heading,
              UiKit::Gold);
  lp->highlight = &UiKit::Icon("highlight", l, kTop, {0, -330}, {520, 520}, "glow")->sceneObject();
  lp->unlocked = &UiKit::Icon("unlocked", l, kTop, {0, -330}, {260, 260}, "star")->sceneObject();
  // Attached to the star, so the word appears and disappears with it. It reads lp->unlocked, which
  // therefore has to be set first.
  UiKit::Text("unlockedLabel", &lp->unlocked->transform(), kCentre, {0, -10}, {200, 80}, "UP", UiKit::Body,
              UiKit::Ink);
  lp->bar = UiKit::Bar("bar", l, kBottom, {0, 380}, {720, 60}, UiKit::Good);
  lp->label = UiKit::Text("label", l, kBottom, {0, 300}, {400, 60}, "0%", UiKit::Body);
  gm::Button* go = UiKit::MakeButton("continueButton", l, kBottom, {0, 110}, {560, UiKit::ButtonHeight},
                                     "CONTINUE", UiKit::Primary());
  // Found by the button's name plus "Label", as for the done button. It is kept because
  // LevelProgress holds the caption as a field, while ToolProgress is given none.
  lp->continueLabel =
      go->sceneObject().transform().Find("continueButtonLabel")->sceneObject().GetComponent<gm::Label>();
  lp->continueButton = go->sceneObject().AddComponent<AlphaAnim>();
  OnClick(go, lp, [](LevelProgress& x) { x.Hide(); });
  ui.levelProgress = lp;
}

void Dialogs(UserInterface& ui, gm::Transform* root) {
  auto* pop = Screen<PopUp>("popUp", root);
  // The shade is made before the box, so it dims the screen behind the box and not the box itself.
  // Both are children of the pop-up and go away with it.
  UiKit::Overlay("popUpShade", &pop->transform());
  gm::RectTransform& box = UiKit::Panel("popUpPanel", &pop->transform(), kCentre, {0, 0}, {860, 620});
  pop->title = UiKit::Text("title", &box, kTop, {0, -90}, {800, 100}, "", UiKit::Title, UiKit::Gold);
  pop->message = UiKit::Text("message", &box, kCentre, {0, 20}, {780, 220}, "", UiKit::Body);
  gm::Button* ok = UiKit::MakeButton("button", &box, kBottom, {0, 120}, {480, UiKit::ButtonHeight}, "OK",
                                     UiKit::Primary());
  pop->button = ok->sceneObject().transform().Find("buttonLabel")->sceneObject().GetComponent<gm::Label>();
  OnClick(ok, pop, [](PopUp& x) { x.Hide(); });
  ui.popUp = pop;

  // Made after the pop-up, so the loading screen covers an open pop-up too.
  auto* load = Screen<AlphaAnim>("loading", root);
  UiKit::Overlay("loadingShade", &load->transform());
  UiKit::Text("loadingLabel", &load->transform(), kCentre, {0, 0}, {900, 120}, "LOADING...", UiKit::Title);
  ui.loading = load;
}

}  // namespace

InterfaceBuilder::Parts InterfaceBuilder::Build(gm::Camera* mainCamera) {
  gm::RectTransform& root = gm::RectTransform::Create(CanvasName);
  // The tree stays off while it is being built, so that its components do not start before their
  // fields are set. The matching SetActive(true) is the last step before the return.
  root.sceneObject().SetActive(false);
  auto* canvas = root.sceneObject().AddComponent<gm::Canvas>();
  // Sizes and positions in this builder are in units of this portrait reference. A 900-wide card,
  // for instance, leaves 90 on either side of the 1080.
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(10);
  // A null camera is accepted: the canvas is then left without one.
  if (mainCamera) canvas->SetCamera(mainCamera);
  auto* ui = root.sceneObject().AddComponent<UserInterface>();
  // The panels field is null until the panels holder exists a few lines down. It is filled before
  // the added parts receive this struct.
  Parts parts{ui, &root, nullptr};

  // The first child of the root, so the shade lies behind everything added after it.
  auto* bg = Screen<AlphaAnim>("background", &root);
  UiKit::Overlay("backgroundShade", &bg->transform(), gm::Color(0.03f, 0.05f, 0.10f, 0.45f));
  ui->background = bg;
  TopBar(*ui, &root);
  TapToPlay(*ui, &root);
  PhaseAndStageControls(*ui, &root);
  CornerButtons(*ui, &root);
  CrossPromoSquare(*ui, &root);

  // A common full-screen parent for the ShopScreens panels. Its place among the root's children
  // puts them above the bars and buttons made so far, and below the quality, summary and offers
  // panels that follow.
  gm::RectTransform& panels = UiKit::Fill("panels", &root);
  parts.panels = &panels;
  // The car's look screens: colour bar and pop-up, rims shop, dyno screen.
  gm::Ref<UserInterface> self(ui);
  // The two callbacks lead back into UserInterface, one to NextPhase and the other to Done. They
  // hold it by Ref, so calling them after the interface is gone has no effect.
  ShopScreens::Panels shops = ShopScreens::Build(
      panels,
      [self] {
        if (self) self->NextPhase();
      },
      [self] {
        if (self) self->Done();
      });
  ui->colors = shops.colors;
  ui->colorPopup = shops.colorPopup;
  ui->rimsShop = shops.rimsShop;
  ui->dynoTest = shops.dynoTest;
  // Between cars and after the sale: upgrades, the car shop, the rating prompt.
  {
    Parameters* upgrades = ShopScreens::BuildParameters(panels);
    ObjectsShop* shop = ShopScreens::BuildObjectsShop(panels);
    RateUs* rate = ShopScreens::BuildRateUs(panels);
    ShopScreens::BuildStoreNativeView(panels);
    ui->parameters = upgrades;
    ui->objectsShop = shop;
    ui->rateUs = rate;
    // The hooks below capture these Refs by value, because they are stored in UserInterface and
    // run long after this block has ended.
    gm::Ref<Parameters> p(upgrades);
    gm::Ref<ObjectsShop> o(shop);
    gm::Ref<RateUs> r(rate);
    ui->hooks.showParameters = [p] {
      if (p) p->Show();
    };
    ui->hooks.hideParameters = [p](bool immediate) {
      if (p) p->Hide(immediate);
    };
    // When the shop is gone, onComplete runs at once, so a caller that waits for the shop to
    // finish is not left hanging. An empty std::function would throw when called, hence the second
    // test. The move happens only in the first branch, so the other still has the function intact.
    ui->hooks.showObjectsShop = [o](std::function<void()> onComplete) {
      if (o)
        o->Show(std::move(onComplete));
      else if (onComplete)
        onComplete();
    };
    ui->hooks.hideObjectsShop = [o](bool immediate) {
      if (o) o->Hide(immediate);
    };
    // Works like showObjectsShop: without the prompt, onHide is called straight away so that the
    // flow goes on.
    ui->hooks.showRateUs = [r](std::function<void()> onHide) {
      if (r)
        r->Show(std::move(onHide));
      else if (onHide)
        onHide();
    };
  }

  QualityPanels(*ui, &root);
  SummaryPanel(*ui, &root);
  OffersPanel(*ui, &root);
  ProgressPanels(*ui, &root);

  gm::RectTransform& reward = UiKit::Fill("coinsAnimation", &root);
  auto* coins = reward.sceneObject().AddComponent<RewardAnimation>();
  // Uses the container stored by TopBar, so the coins fly to the counter. This layer is made after
  // the panels, which lets the coins pass over them.
  coins->target = RectOf(ui->coinsContainer.Get());
  coins->path = UiKit::IconPath("coin");
  coins->size = 12;
  ui->coinsAnimation = coins;

  Dialogs(*ui, &root);
  // Fully transparent, so it can stop touches without changing the picture. It comes after the
  // dialogs and thus lies above them as well.
  gm::Image* blocker = UiKit::Overlay("touchBlocker", &root, gm::Color(0, 0, 0, 0));
  ui->touchBlockers.emplace_back(&blocker->sceneObject());
  // The added parts run in order of their first registration. By now the fields above are set, so
  // a part may use them, and since the tree is still off it can wire its own components in the
  // same way. They get parts by reference, so changes they make to it reach Build's caller.
  for (auto& [name, build] : ExtraParts()) build(parts);
  (void)ObjectOf;
  root.sceneObject().SetActive(true);
  return parts;
}

void InterfaceBuilder::AddPart(const char* name, std::function<void(Parts&)> build) {
  // A known name keeps its place in the list and gets the new function, so replacing a part does
  // not change the build order. An unknown name goes to the end. The name must not be null, since
  // it is compared with and copied into a std::string.
  for (auto& [n, b] : ExtraParts())
    if (n == name) {
      b = std::move(build);
      return;
    }
  ExtraParts().emplace_back(name, std::move(build));
}

void InterfaceBuilder::Register() {
  // Hands Game the function that builds the interface. The returned Parts are dropped, as the
  // objects live on in the scene. Build reads the added parts when it runs, so an AddPart call
  // made after that has no effect until the next Build.
  Game::SetInterfaceBuilder([](gm::Camera* mainCamera) { Build(mainCamera); });
}

}  // namespace Gearmend
