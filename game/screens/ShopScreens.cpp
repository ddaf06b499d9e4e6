/*
 * Assembles the paint, rims, dyno, upgrade, car shop, rating and settings panels from UiKit parts
 * and wires their buttons to the components that run them. A typical panel starts as an inactive
 * root from PanelRoot, gets its parts, then its component with pointers and callbacks, and goes
 * through Finish, which switches the root on and hides the panel. Paint tabs, colour samples and
 * car cards are registered as Resources prefabs, and the panels that use them make sure of that
 * registration first. Build makes four of the panels together, in an order that matters for the
 * colour pop-up.
 */
#include "game/screens/ShopScreens.h"

#include <mutex>
#include <string>
#include <utility>

#include "content/GarageParts.h"
#include "content/UiKit.h"
#include "game/core/Game.h"
#include "game/screens/ColorButton.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/ColorTypeButton.h"
#include "game/screens/Colors.h"
#include "game/screens/Dynamometer.h"
#include "game/screens/DynoTest.h"
#include "game/screens/HideOnAndroid.h"
#include "game/screens/ObjectButton.h"
#include "game/screens/ObjectsShop.h"
#include "game/screens/ParameterButton.h"
#include "game/screens/Parameters.h"
#include "game/screens/RateUs.h"
#include "game/screens/RimsShop.h"
#include "game/screens/Scroller.h"
#include "game/screens/SettingsButton.h"
#include "game/screens/StoreNativeView.h"
#include "game/screens/VibrationsControlButton.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Curve.h"
#include "platform/render/SvgDocument.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {

using gm::content::UiKit;

// A panel object, inactive while its component gets its scene-set values.
gm::RectTransform& PanelRoot(const std::string& name, gm::Transform& parent) {
  gm::RectTransform& rt = UiKit::Fill(name, &parent);
  rt.sceneObject().SetActive(false);
  return rt;
}

// Makes the box a clipped list that scrolls one way by dragging. A clear face under its items takes the
// drag in the gaps between them too.
gm::ScrollView* ScrollList(gm::RectTransform& view, bool horizontal) {
  view.sceneObject().AddComponent<gm::RectMask>();
  view.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0, 0, 0, 0));
  auto* scroll = view.sceneObject().AddComponent<gm::ScrollView>();
  // Exactly one direction is on: true gives the sideways colour strip, false the downward car
  // list.
  scroll->SetHorizontal(horizontal);
  scroll->SetVertical(!horizontal);
  return scroll;
}

// Activates the built panel (its component is created) and hides it at once.
template <class T>
T* Finish(T* panel) {
  // The root must be on before the hide, so that the component has been created by the time it is
  // told to hide.
  panel->sceneObject().SetActive(true);
  panel->SetActiveImmediate(false);
  return panel;
}

// A null button gives a null label, so the result may need a check, as ObjectButtonLook makes
// before it sets the font size.
gm::Label* CaptionOf(gm::Button* b) {
  return b ? b->sceneObject().GetComponentInChildren<gm::Label>(true) : nullptr;
}

// A null button is skipped quietly. The owner goes to Subscribe together with the handler, and
// callers pass the component that the handler calls.
void OnClick(gm::Button* b, const gm::Object* owner, std::function<void()> f) {
  if (b) b->onClick.Subscribe(std::move(f), owner);
}

// A shake that settles: out, back past the rest, home.
gm::Curve Nudge() {
  // The base curve is 0 at both ends, so whatever is shaken finishes where it began. The added
  // keys make the swings shrink: scaled by 10, the offsets are 10 at 0.15, -6 at 0.35, 3 at 0.55
  // and 0 at 1.
  gm::Curve c = gm::Curve::EaseInOut(0, 0, 1, 0);
  c.AddKey(0.15f, 1);
  c.AddKey(0.35f, -0.6f);
  c.AddKey(0.55f, 0.3f);
  return c;
}

// A flat pill with an icon and a caption; it shows a state and takes no touch itself.
gm::RectTransform& Pill(const std::string& name, gm::Transform* parent, gm::Vector2 anchor, gm::Vector2 pos,
                        gm::Vector2 size, UiKit::Style style, const std::string& icon,
                        const std::string& caption, gm::Label** label = nullptr) {
  gm::RectTransform& rt = UiKit::Box(name, parent, anchor, pos, size);
  auto* face = rt.sceneObject().AddComponent<gm::SvgImage>();
  // The style is captured by value because the generator is kept by the image and can run after
  // this call has returned. The radius is half the height, so a pill 78 high gets fully round ends
  // of radius 39.
  face->SetGenerator([style](gm::Vector2 sz) {
    return UiKit::RaisedRect(sz, sz.y * 0.5f, style.face, style.edge, UiKit::ButtonEdge * 0.6f);
  });
  face->SetRaycastTarget(false);
  // The rest of the layout follows from the height. In a pill of 290 by 78 the icon is 46.8 across
  // and sits 45 in from the left edge, while the label box is 213.2 wide and moved 23.4 to the
  // right to make room for it.
  float iconSize = size.y * 0.6f;
  UiKit::Icon(name + "Icon", &rt, {0, 0.5f}, {size.y * 0.5f + 6, 4}, {iconSize, iconSize}, icon);
  gm::Label* l = UiKit::Text(name + "Label", &rt, {0.5f, 0.5f}, {iconSize * 0.5f, 4},
                             {size.x - iconSize - 30, size.y - 10}, caption, size.y * 0.42f, style.text);
  l->SetWrap(false);
  // The label is handed back only to a caller that asks for it, such as BuildParameters for its
  // two price pills.
  if (label) *label = l;
  return rt;
}

// A white rounded face that the bar tints (tabs and colour samples).
gm::SvgImage* TintedFace(gm::RectTransform& rt, float radius) {
  return UiKit::PanelGraphic(rt, gm::Color(1, 1, 1, 1), gm::Color(0.05f, 0.07f, 0.12f, 0.55f), radius);
}

gm::SceneObject* BuildTypeButton(gm::Transform* parent) {
  gm::RectTransform& rt = UiKit::Box("colorType", parent, {0, 1}, {0, 0}, {167, 70});
  // Off until the label is set below, so that ColorTypeButton already has it when the tab is
  // switched on.
  rt.sceneObject().SetActive(false);
  gm::SvgImage* face = TintedFace(rt, 30);
  auto* button = rt.sceneObject().AddComponent<gm::Button>();
  button->SetTargetGraphic(face);
  gm::Label* label = UiKit::Text("colorTypeLabel", &rt, {0.5f, 0.5f}, {0, 0}, {160, 64}, "", 26);
  label->SetWrap(false);
  // The caption is built empty and handed to the tab component, which is the only place here that
  // gets hold of it.
  auto* tab = rt.sceneObject().AddComponent<ColorTypeButton>();
  tab->label = label;
  rt.sceneObject().SetActive(true);
  return &rt.sceneObject();
}

gm::SceneObject* BuildColorButton(gm::Transform* parent) {
  // The width is taken from Colors instead of being written here, so a change there reaches the
  // sample too. The height of 135 goes with the face radius of 67.5, half of it, which makes the
  // ends round.
  gm::RectTransform& rt = UiKit::Box("color", parent, {0, 0.5f}, {0, 0}, {Colors::ButtonWidth, 135});
  rt.sceneObject().SetActive(false);
  gm::SvgImage* face = TintedFace(rt, 67.5f);
  auto* button = rt.sceneObject().AddComponent<gm::Button>();
  button->SetTargetGraphic(face);
  // The price badge: a dark pill with the coin and the price along the sample's foot.
  gm::RectTransform& badge =
      UiKit::Panel("costContainer", &rt, {0.5f, 0}, {0, 14}, {128, 44}, UiKit::Ink, UiKit::Gold, 22);
  badge.sceneObject().GetComponent<gm::SvgImage>()->SetRaycastTarget(false);
  UiKit::Icon("costIcon", &badge, {0, 0.5f}, {22, 0}, {32, 32}, "coin");
  // Room for "20,000" beside the coin.
  gm::Label* price = UiKit::Text("costLabel", &badge, {0.5f, 0.5f}, {18, 0}, {92, 40}, "", 23);
  price->SetWrap(false);
  // The lock is a child of the badge although it sits above it. Switching off costContainer
  // therefore takes the coin, the price and the lock away together.
  UiKit::Icon("costLock", &badge, {0.5f, 1}, {0, 56}, {52, 52}, "lock");
  auto* colorButton = rt.sceneObject().AddComponent<ColorButton>();
  colorButton->costContainer = &badge.sceneObject();
  colorButton->costLabel = price;
  rt.sceneObject().SetActive(true);
  return &rt.sceneObject();
}

}  // namespace

// Besides the templates, Game is given a function that attaches a Dynamometer to the parts it is
// called with.
void ShopScreens::Register() {
  RegisterTemplates();
  Game::SetDynamometerRig([](const gm::content::DynamometerParts& parts) { Dynamometer::Attach(parts); });
}

void ShopScreens::RegisterTemplates() {
  // Register, BuildColors and BuildObjectsShop all come through here, in whatever order they are
  // called. The flag lets the first call register the prefabs and turns later ones into no-ops; a
  // second thread arriving meanwhile waits until the first is done.
  static std::once_flag once;
  std::call_once(once, [] {
    gm::Resources::RegisterPrefab(Colors::TypeButtonTemplate, BuildTypeButton);
    gm::Resources::RegisterPrefab(Colors::ColorButtonTemplate, BuildColorButton);
    gm::Resources::RegisterPrefab(ObjectsShop::CarButtonPath, [](gm::Transform* parent) {
      // The order matters: the card comes back inactive, the component must exist before
      // ObjectButtonLook can fill its fields, and the card is switched on only when everything is
      // in place.
      gm::RectTransform& card = ObjectButtonCard(parent);
      auto* button = card.sceneObject().AddComponent<ObjectButton>();
      ObjectButtonLook(card, *button);
      card.sceneObject().SetActive(true);
      return &card.sceneObject();
    });
  });
}

ColorPopup* ShopScreens::BuildColorPopup(gm::Transform& canvas) {
  gm::RectTransform& root = PanelRoot("colorPopup", canvas);
  UiKit::Overlay("colorPopupShade", &root);
  // Title and sample hang from the panel's top edge and the buttons from its foot, so a change of
  // the panel's height opens or closes the gap between the two groups.
  gm::RectTransform& panel = UiKit::Panel("colorPopupPanel", &root, {0.5f, 0.5f}, {0, 60}, {880, 1000});
  UiKit::Text("colorPopupTitle", &panel, {0.5f, 1}, {0, -90}, {800, 100}, "NEW COLOR", UiKit::Title);
  gm::RectTransform& sample = UiKit::Box("colorImage", &panel, {0.5f, 1}, {0, -330}, {300, 300});
  gm::SvgImage* sampleFace = TintedFace(sample, 150);
  sampleFace->SetRaycastTarget(false);
  auto* popup = root.sceneObject().AddComponent<ColorPopup>();
  popup->colorImage = sampleFace;
  gm::Button* buy = UiKit::MakeButton("colorBuyAvailable", &panel, {0.5f, 0}, {0, 420}, {760, 150}, "0",
                                      UiKit::Accent(), "coin");
  // Same place and size as the buy button, because the two are alternatives: one for a price that
  // can be paid, one that only displays it. The popup gets both objects to choose from.
  gm::Button* cannot = UiKit::MakeButton("colorBuyUnavailable", &panel, {0.5f, 0}, {0, 420}, {760, 150}, "0",
                                         UiKit::Neutral(), "coin");
  cannot->SetInteractable(false);
  // The button rows are 170 apart (420 and 250 from the foot) and 150 high, which leaves 20
  // between them.
  gm::Button* video = UiKit::MakeButton("colorAds", &panel, {0.5f, 0}, {0, 250}, {760, 150},
                                        "TRY ON THIS CAR", UiKit::VideoStyle(), "video");
  gm::Button* close =
      UiKit::MakeButton("colorPopupClose", &panel, {0.5f, 0}, {0, 95}, {400, 120}, "CLOSE", UiKit::Neutral());
  popup->buyAvailable = &buy->sceneObject();
  popup->buyUnavailable = &cannot->sceneObject();
  popup->ads = &video->sceneObject();
  // Both price captions go into the list, so the price can be written to either face, whichever is
  // showing. The video button has a fixed caption and stays out.
  popup->valueLabels = {CaptionOf(buy), CaptionOf(cannot)};
  OnClick(buy, popup, [popup] { popup->Buy(); });
  OnClick(video, popup, [popup] { popup->GetFree(); });
  OnClick(close, popup, [popup] { popup->Hide(false); });
  return Finish(popup);
}

Colors* ShopScreens::BuildColors(gm::Transform& canvas, ColorPopup* popup) {
  // The bar's tabs and samples come from prefabs, so these have to be registered before Finish
  // creates the component, even if Register has not run yet.
  RegisterTemplates();
  gm::RectTransform& root = PanelRoot("colors", canvas);
  // Replaces the full-canvas layout from PanelRoot with a bar at the bottom centre. With the pivot
  // in its middle, 520 up and 300 high, it covers the range from 370 to 670 above the canvas's
  // lower edge.
  root.SetLayout({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 520}, {1040, 300});
  UiKit::PanelGraphic(root);
  gm::RectTransform& tabs = UiKit::Box("typeContainer", &root, {0.5f, 1}, {0, -50}, {1000, 90});
  // Replaces the centred layout given to Box: the anchor and pivot are now the top left corner, so
  // the tab row is measured from the left, 20 in and 5 down.
  tabs.SetLayout({0, 1}, {0, 1}, {0, 1}, {20, -5}, {600, 90});
  gm::RectTransform& view = UiKit::Box("scroller", &root, {0.5f, 0}, {0, 100}, {1000, 175});
  gm::ScrollView* scroll = ScrollList(view, true);
  gm::RectTransform& strip = gm::RectTransform::Create("container", &view);
  // The anchors pin the strip to the view's left edge and stretch it over the full height, to
  // which a size of 0 adds nothing. With the pivot on the left as well, a wider strip grows to the
  // right and its first sample stays put.
  strip.SetLayout({0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {100, 0});
  scroll->SetContent(&strip);
  auto* colors = root.sceneObject().AddComponent<Colors>();
  colors->typeContainer = &tabs;
  colors->container = &strip;
  colors->scroller = scroll;
  // The pop-up is a separate panel beside the bar, not a child of it, so it has to be built
  // earlier and passed in.
  colors->popup = popup;
  colors->selected = UiKit::Gold;
  colors->unselected = UiKit::Card;
  colors->selectedText = UiKit::Ink;
  colors->unselectedText = UiKit::TextColor;
  return Finish(colors);
}

RimsShop* ShopScreens::BuildRimsShop(gm::Transform& canvas, std::function<void()> nextPhase) {
  gm::RectTransform& root = PanelRoot("rimsShop", canvas);
  gm::RectTransform& panel = UiKit::Panel("rimsShopPanel", &root, {0.5f, 0}, {0, 640}, {1000, 1060});
  UiKit::Text("rimsShopTitle", &panel, {0.5f, 1}, {0, -80}, {900, 100}, "CHOOSE RIMS", UiKit::Title);
  gm::RectTransform& picture = UiKit::Box("rimPreview", &panel, {0.5f, 1}, {0, -440}, {580, 580});
  auto* image = picture.sceneObject().AddComponent<gm::Image>();
  // The picture only displays the rim and must not take touches.
  image->SetRaycastTarget(false);
  auto* shop = root.sceneObject().AddComponent<RimsShop>();
  shop->previewImage = image;
  // The arrows hang from opposite top corners with mirrored offsets, so they stay equally far from
  // the sides if the panel's width changes.
  gm::Button* previous = UiKit::IconButton("rimsPrevious", &panel, {0, 1}, {95, -450}, 140, "arrow_left");
  gm::Button* next = UiKit::IconButton("rimsNext", &panel, {1, 1}, {-95, -450}, 140, "arrow_right");
  shop->buttons = {&previous->transform(), &next->transform()};
  // A nudge that settles: out, back past the rest, home.
  shop->shake = gm::Curve::EaseInOut(0, 0, 1, 0);
  // The same keys as in Nudge, written out again, so a change to the shake has to be made in both
  // places to keep the panels alike.
  shop->shake.AddKey(0.15f, 1);
  shop->shake.AddKey(0.35f, -0.6f);
  shop->shake.AddKey(0.55f, 0.3f);
  // The choice is nested: the shop first picks between buyContent and useContent, and inside
  // buyContent between the active and the disabled price button, which share one place.
  gm::RectTransform& buyContent = UiKit::Box("buyContent", &panel, {0.5f, 0}, {0, 300}, {1000, 180});
  gm::Button* buy = UiKit::MakeButton("rimBuy", &buyContent, {0.5f, 0.5f}, {0, 0}, {640, 150}, "0",
                                      UiKit::Accent(), "coin");
  gm::Button* cannot = UiKit::MakeButton("rimBuyUnavailable", &buyContent, {0.5f, 0.5f}, {0, 0}, {640, 150},
                                         "0", UiKit::Neutral(), "coin");
  cannot->SetInteractable(false);
  // Takes the same place and size as buyContent, so swapping the two groups moves nothing else on
  // the panel.
  gm::RectTransform& useContent = UiKit::Box("useContent", &panel, {0.5f, 0}, {0, 300}, {1000, 180});
  gm::Button* use = UiKit::MakeButton("rimUse", &useContent, {0.5f, 0.5f}, {0, 0}, {640, 150},
                                      "KEEP STOCK RIMS", UiKit::Primary());
  // The video button is outside both groups, so switching between them does not touch it. The shop
  // controls it through its own ads field.
  gm::Button* video = UiKit::MakeButton("rimVideo", &panel, {0.5f, 0}, {0, 120}, {640, 150}, "FREE",
                                        UiKit::VideoStyle(), "video");
  shop->buyContent = &buyContent.sceneObject();
  shop->useContent = &useContent.sceneObject();
  shop->buyAvailable = &buy->sceneObject();
  shop->buyUnavailable = &cannot->sceneObject();
  shop->ads = &video->sceneObject();
  shop->valueLabels = {CaptionOf(buy), CaptionOf(cannot)};
  shop->nextPhase = std::move(nextPhase);
  OnClick(previous, shop, [shop] { shop->Change(-1); });
  OnClick(next, shop, [shop] { shop->Change(1); });
  OnClick(buy, shop, [shop] { shop->Buy(); });
  // Keeping the stock rims runs the same Buy as a purchase, so it is Buy that has to tell the two
  // cases apart.
  OnClick(use, shop, [shop] { shop->Buy(); });
  OnClick(video, shop, [shop] { shop->GetFree(); });
  return Finish(shop);
}

DynoTest* ShopScreens::BuildDynoTest(gm::Transform& canvas, std::function<void()> done) {
  gm::RectTransform& root = PanelRoot("dynoTest", canvas);
  // The radius of 280 is half the side of 560, which turns the panel into a disc.
  gm::RectTransform& gauge = UiKit::Panel("dynoGauge", &root, {0.5f, 1}, {0, -455}, {560, 560},
                                          UiKit::PanelFace, UiKit::PanelRim, 280);
  // The rev ring: a track and the fill over it, both swept clockwise from the top.
  auto ring = [](gm::Color c) {
    // Returns a generator that holds its own copy of the colour, since the parameter is gone by
    // the time the image asks for a picture.
    return [c](gm::Vector2 s) {
      char buf[400];
      // The circle is drawn along the middle of its stroke. At the size of 524 used below the
      // radius is 262 - 34 = 228, and the stroke of 40 covers 208 to 248, inside the picture's
      // edge at 262.
      float r = s.x * 0.5f - 34;
      // The call cannot write past the buffer; longer text would be cut, but at these sizes it
      // stays well under 400 characters. The casts drop fractions, so the fill's green of 0.45
      // becomes 114 from 114.75.
      std::snprintf(
          buf, sizeof buf,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.1f\" height=\"%.1f\"><circle cx=\"%.1f\" "
          "cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"rgb(%d,%d,%d)\" stroke-width=\"40\"/></svg>",
          s.x, s.y, s.x * 0.5f, s.y * 0.5f, r, static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
          static_cast<int>(c.b * 255));
      return gm::SvgDocument::FromText(buf, "rev ring");
    };
  };
  gm::RectTransform& track = UiKit::Box("rpmTrack", &gauge, {0.5f, 0.5f}, {0, 0}, {524, 524});
  auto* trackImage = track.sceneObject().AddComponent<gm::SvgImage>();
  trackImage->SetGenerator(ring(UiKit::Track));
  trackImage->SetRaycastTarget(false);
  gm::RectTransform& fill = UiKit::Box("rpmFill", &gauge, {0.5f, 0.5f}, {0, 0}, {524, 524});
  auto* fillImage = fill.sceneObject().AddComponent<gm::SvgImage>();
  fillImage->SetGenerator(ring(gm::Color(1, 0.45f, 0.1f, 1)));
  // Track and fill are equal rings in one place, so drawing only part of the upper one leaves the
  // track visible beyond it.
  fillImage->SetType(gm::Image::Type::Filled);
  fillImage->SetFillMethod(gm::Image::FillMethod::Radial360);
  // The starting amount must match the resting angle of the needle's base below, or the needle
  // would not point at the end of the fill.
  fillImage->SetFillAmount(0.14f);
  fillImage->SetRaycastTarget(false);
  // The needle turns from the ring's start (0.14 of a turn past the top) by up to 270 degrees.
  gm::RectTransform& base = UiKit::Box("rpmPointerBase", &gauge, {0.5f, 0.5f}, {0, 0}, {10, 10});
  // The angle is -50.4 degrees, negative because a positive turn about z runs counterclockwise.
  // Keeping this offset on the base lets the needle count its own turn from 0. The full swing of
  // 270 degrees is 0.75 of a turn, so it ends at 0.89.
  base.SetLocalEulerAngles({0, 0, -0.14f * 360});
  gm::RectTransform& needle = UiKit::Box("rpmPointer", &base, {0.5f, 0.5f}, {0, 0}, {18, 225});
  // The needle turns about a point 18 above its foot (0.08 of 225). That leaves 207 to reach
  // outwards, just short of the ring's inner edge at 208.
  needle.SetPivot({0.5f, 0.08f});
  auto* needleImage = needle.sceneObject().AddComponent<gm::Image>();
  needleImage->SetColor(gm::Color(1, 0.3f, 0.2f, 1));
  needleImage->SetRaycastTarget(false);
  gm::Label* rpm = UiKit::Text("rpmLabel", &gauge, {0.5f, 0.5f}, {0, -105}, {400, 90}, "0", UiKit::Heading);
  UiKit::Text("rpmCaption", &gauge, {0.5f, 0.5f}, {0, -175}, {300, 60}, "RPM", UiKit::Small, UiKit::TextDim);
  gm::RectTransform& powerPanel = UiKit::Panel("dynoPower", &root, {0.5f, 1}, {0, -800}, {760, 110});
  UiKit::Text("powerCaption", &powerPanel, {0, 0.5f}, {90, 0}, {140, 80}, "HP", UiKit::Heading);
  gm::Image* power = UiKit::Bar("powerBar", &powerPanel, {0.5f, 0.5f}, {70, 0}, {540, 56}, UiKit::Good);
  // The countdown is a child of the root and not of the gauge, so it is placed from the middle of
  // the screen.
  gm::Label* countdown =
      UiKit::Text("countdown", &root, {0.5f, 0.5f}, {0, -120}, {800, 300}, "3", 220, UiKit::Gold);
  auto* dyno = root.sceneObject().AddComponent<DynoTest>();
  dyno->rpmPointer = &needle;
  dyno->rpmFill = fillImage;
  dyno->powerBar = power;
  dyno->rpmLabel = rpm;
  dyno->countdown = countdown;
  // The callback is moved into the component, which owns it from here on. It is set before Finish,
  // so it is in place when the component is created.
  dyno->done = std::move(done);
  return Finish(dyno);
}

// ---- between cars: the upgrades ----

Parameters* ShopScreens::BuildParameters(gm::Transform& canvas) {
  // This panel is a strip near the bottom edge and not a full-canvas root, so PanelRoot is not
  // used and the root is switched off by hand. Finish still ends the build as usual.
  gm::RectTransform& root = UiKit::Box("parameters", &canvas, {0.5f, 0}, {0, 175}, {1060, 280});
  root.sceneObject().SetActive(false);
  auto* panel = root.sceneObject().AddComponent<Parameters>();
  panel->shake = Nudge();
  struct Kind {
    const char* name;
    const char* title;
    const char* icon;
    ParameterButton::Type type;
  };
  // One row describes one card. The order here is the order on screen from left to right, and also
  // the order in the panel's buttons list.
  const Kind kinds[] = {{"polishingButton", "POLISHING", "polish", ParameterButton::Type::Polishing},
                        {"paintingButton", "PAINTING", "spray", ParameterButton::Type::Painting},
                        {"earningsButton", "EARNINGS", "coin", ParameterButton::Type::Earnings}};
  // The cards stand at -350, 0 and 350. Each is 330 wide, which leaves gaps of 20 and takes up
  // 1030 of the strip's 1060, so a fourth card at 700 would lie outside it.
  float x = -350;
  for (const Kind& k : kinds) {
    gm::RectTransform& card = UiKit::Box(k.name, &root, {0.5f, 0.5f}, {x, 0}, {330, 270});
    x += 350;
    // Off while its parts are made, so that ParameterButton has its type, labels and variants
    // before the card is switched on at the end of the loop.
    card.sceneObject().SetActive(false);
    gm::SvgImage* face = UiKit::PanelGraphic(card, UiKit::PanelFace, UiKit::PanelRim, 36);
    auto* click = card.sceneObject().AddComponent<gm::Button>();
    click->SetTargetGraphic(face);
    auto* b = card.sceneObject().AddComponent<ParameterButton>();
    b->type = k.type;
    // The flash over the whole card when a level is bought.
    gm::SvgImage* flash = UiKit::Icon("highlight", &card, {0.5f, 0.5f}, {0, 0}, {420, 360}, "glow");
    // The glow of 420 by 360 reaches 45 beyond the card of 330 by 270 on every side. The button
    // gets it as an object, so it can be switched on and off.
    b->highlight = &flash->sceneObject();
    UiKit::Icon(std::string(k.name) + "Icon", &card, {0.5f, 1}, {0, -52}, {80, 80}, k.icon);
    UiKit::Text("title", &card, {0.5f, 1}, {0, -112}, {310, 44}, k.title, UiKit::Small);
    b->levelLabel =
        UiKit::Text("levelLabel", &card, {0.5f, 1}, {0, -150}, {310, 38}, "LEVEL 1", 30, UiKit::TextDim);
    gm::Label* cost = nullptr;
    gm::Label* costShort = nullptr;
    // The three variants share one place at the foot of the card, one for each state. A pill takes
    // no touches, so a tap on it still belongs to the card's own button whichever variant shows.
    b->availableVariant =
        &Pill("availableVariant", &card, {0.5f, 0}, {0, 48}, {290, 78}, UiKit::Accent(), "coin", "0", &cost)
             .sceneObject();
    b->unavailableVariant = &Pill("unavailableVariant", &card, {0.5f, 0}, {0, 48}, {290, 78},
                                  UiKit::Neutral(), "coin", "0", &costShort)
                                 .sceneObject();
    b->adsVariant =
        &Pill("adsVariant", &card, {0.5f, 0}, {0, 48}, {290, 78}, UiKit::VideoStyle(), "video", "FREE")
             .sceneObject();
    // Has to come after the two Pill calls that fill these pointers, which are null until then.
    // The ads pill shows FREE instead of a price and has no entry.
    b->costLabels = {cost, costShort};
    // The level-up marker rises from the top of the card.
    gm::RectTransform& up = UiKit::Box("levelUp", &card, {0.5f, 1}, {0, 30}, {320, 70});
    UiKit::Text("levelUpLabel", &up, {0.5f, 0.5f}, {0, 0}, {320, 70}, "LEVEL UP!", UiKit::Body, UiKit::Gold);
    b->levelUp = &up.sceneObject();
    // The click handler looks the button up through the Ref each time and does nothing when it
    // gets null.
    gm::Ref<ParameterButton> ref(b);
    click->onClick.Subscribe(
        [ref] {
          if (ParameterButton* p = ref.Get()) p->Clicked();
        },
        b);
    card.sceneObject().SetActive(true);
    // Added only once the card is complete, so the panel's list holds finished buttons.
    panel->buttons.emplace_back(b);
  }
  return Finish(panel);
}

// ---- after a sale: the car shop ----

gm::RectTransform& ShopScreens::ObjectButtonCard(gm::Transform* parent) {
  // First half of a car card. It comes back switched off, and the caller must add an ObjectButton,
  // call ObjectButtonLook and then switch it on, as the registered prefab does.
  gm::RectTransform& card = UiKit::Box("car", parent, {0.5f, 1}, {0, 0}, {920, 330});
  card.sceneObject().SetActive(false);
  return card;
}

// Second half of a car card: builds the visible parts and stores them in the given button. It does
// not switch the card on, so the caller can still set other fields before doing that.
void ShopScreens::ObjectButtonLook(gm::RectTransform& card, ObjectButton& button) {
  gm::SvgImage* face = UiKit::PanelGraphic(card, UiKit::Card, UiKit::PanelRim, 36);
  // The card is the buy area; its choices on the right are buttons of their own.
  auto* area = card.sceneObject().AddComponent<gm::Button>();
  area->SetTargetGraphic(face);
  gm::RectTransform& picture = UiKit::Box("icon", &card, {0, 0.5f}, {180, 0}, {300, 150});
  auto* image = picture.sceneObject().AddComponent<gm::Image>();
  // Keeps a picture's proportions inside the box of 300 by 150 instead of stretching it to fit.
  image->SetPreserveAspect(true);
  image->SetRaycastTarget(false);
  button.icon = image;
  // Stands at the same point as the picture and is stored as a separate object, so it can be
  // switched without touching the picture.
  button.placeholder =
      &UiKit::Icon("placeholder", &card, {0, 0.5f}, {180, 0}, {280, 140}, "car")->sceneObject();
  button.nameLabel = UiKit::Text("nameLabel", &card, {0, 1}, {460, -50}, {260, 56}, "", UiKit::Body);
  // The stars stand at 390, 460 and 530, with the middle one in line with the texts at 460. Each
  // filled star lies on an empty slot, and only the filled ones go into the list, so switching one
  // off uncovers the empty star beneath.
  for (int i = 0; i < 3; ++i) {
    gm::Vector2 at{390 + 70.0f * static_cast<float>(i), 40};
    UiKit::Icon("starSlot" + std::to_string(i), &card, {0, 0.5f}, at, {64, 64}, "star_empty");
    button.stars.emplace_back(
        &UiKit::Icon("star" + std::to_string(i), &card, {0, 0.5f}, at, {64, 64}, "star")->sceneObject());
  }
  button.percentageLabel = UiKit::Text("percentageLabel", &card, {0, 0.5f}, {460, -30}, {220, 64}, "0%",
                                       UiKit::Heading, UiKit::TextColor);
  button.powerLabel =
      UiKit::Text("powerLabel", &card, {0, 0.5f}, {460, -100}, {280, 44}, "", 30, UiKit::TextDim);
  // The next three buttons share one place and size, one each for buying, watching a video and
  // being locked.
  gm::Button* buy =
      UiKit::MakeButton("available", &card, {1, 0.5f}, {-150, 0}, {270, 130}, "0", UiKit::Accent(), "coin");
  gm::Button* video =
      UiKit::MakeButton("ads", &card, {1, 0.5f}, {-150, 0}, {270, 130}, "FREE", UiKit::VideoStyle(), "video");
  gm::Button* locked = UiKit::MakeButton("unavailable", &card, {1, 0.5f}, {-150, 0}, {270, 130}, "0",
                                         UiKit::Neutral(), "lock");
  locked->SetInteractable(false);
  // All three get the same font size, so swapping one button for another does not make the caption
  // jump in size.
  for (gm::Button* b : {buy, video, locked})
    if (gm::Label* l = CaptionOf(b)) l->SetFontSize(44);
  button.available = &buy->sceneObject();
  button.ads = &video->sceneObject();
  button.unavailable = &locked->sceneObject();
  // Only the buy and locked buttons show a price; the video button keeps its FREE caption.
  button.valueLabels = {CaptionOf(buy), CaptionOf(locked)};
  // Over everything while the car loads: it takes the touches meant for the card.
  gm::RectTransform& cover = UiKit::Fill("loading", &card);
  // Made last, so it lies over the parts added before it. It is off while its panel component is
  // added, the same pattern the full panels use.
  cover.sceneObject().SetActive(false);
  UiKit::PanelGraphic(cover, gm::Color(0.03f, 0.05f, 0.10f, 0.8f), UiKit::PanelRim, 36);
  UiKit::Text("loadingLabel", &cover, {0.5f, 0.5f}, {0, 0}, {600, 90}, "LOADING...", UiKit::Heading);
  auto* coverPanel = cover.sceneObject().AddComponent<AlphaAnim>();
  cover.sceneObject().SetActive(true);
  // The cover ends up hidden, so a new card is not covered until the button shows it through its
  // loading field.
  coverPanel->SetActiveImmediate(false);
  button.loading = coverPanel;
  gm::Ref<ObjectButton> ref(&button);
  OnClick(area, &button, [ref] {
    if (ObjectButton* b = ref.Get()) b->Clicked();
  });
  // The buy button lies on top of the card and takes its own touches, so it needs its own handler.
  // Both lead to Clicked, and a tap does the same on the button as beside it.
  OnClick(buy, &button, [ref] {
    if (ObjectButton* b = ref.Get()) b->Clicked();
  });
  // The video button is the one part of the card with a different action, so it has to call
  // ClickedAd and must not share the handler above.
  OnClick(video, &button, [ref] {
    if (ObjectButton* b = ref.Get()) b->ClickedAd();
  });
}

ObjectsShop* ShopScreens::BuildObjectsShop(gm::Transform& canvas) {
  // The car cards come from a prefab as well, so it must be registered before Finish creates the
  // shop.
  RegisterTemplates();
  gm::RectTransform& root = PanelRoot("objectsShop", canvas);
  gm::RectTransform& panel = UiKit::Panel("objectsShopPanel", &root, {0.5f, 0.5f}, {0, -20}, {1000, 1420});
  UiKit::Text("objectsShopTitle", &panel, {0.5f, 1}, {0, -75}, {900, 100}, "CAR SHOP", UiKit::Title,
              UiKit::Gold);
  gm::RectTransform& view = UiKit::Box("scroller", &panel, {0.5f, 0}, {0, 640}, {960, 1240});
  gm::ScrollView* scroll = ScrollList(view, false);
  // Has to be on the same object as the scroll view, because Scroller looks for the view among its
  // own object's components when it is created.
  auto* notifier = view.sceneObject().AddComponent<Scroller>();
  gm::RectTransform& list = gm::RectTransform::Create("container", &view);
  // The upright counterpart of the colour strip: stretched over the view's width and pinned to its
  // top edge. With the pivot at the top, a taller list grows downwards and the first card stays in
  // place.
  list.SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
  scroll->SetContent(&list);
  auto* shop = root.sceneObject().AddComponent<ObjectsShop>();
  shop->container = &list;
  shop->scroller = scroll;
  // Gives the shop the event that tells it when the player starts dragging the list.
  shop->dragNotifier = notifier;
  shop->shake = Nudge();
  return Finish(shop);
}

// ---- the rating prompt ----

RateUs* ShopScreens::BuildRateUs(gm::Transform& canvas) {
  gm::RectTransform& root = PanelRoot("rateUs", canvas);
  UiKit::Overlay("rateUsShade", &root);
  gm::RectTransform& panel = UiKit::Panel("rateUsPanel", &root, {0.5f, 0.5f}, {0, 40}, {880, 1040});
  UiKit::Text("rateUsTitle", &panel, {0.5f, 1}, {0, -90}, {820, 100}, "ENJOYING THE GAME?", UiKit::Heading,
              UiKit::Gold);
  // Rays and star share one centre. The rays are made first, so the star is drawn in front of
  // them, and each is a separate object that can move without the other.
  gm::SvgImage* rays = UiKit::Icon("rays", &panel, {0.5f, 1}, {0, -400}, {560, 560}, "rays");
  gm::SvgImage* star = UiKit::Icon("star", &panel, {0.5f, 1}, {0, -400}, {280, 280}, "star");
  UiKit::Text("rateUsMessage", &panel, {0.5f, 0}, {0, 400}, {800, 130}, "RATE US IN THE STORE!", UiKit::Body);
  gm::Button* accept = UiKit::MakeButton("accept", &panel, {0.5f, 0}, {0, 250}, {600, UiKit::ButtonHeight},
                                         "RATE", UiKit::Primary(), "star");
  gm::Button* later =
      UiKit::MakeButton("rateUsLater", &panel, {0.5f, 0}, {0, 95}, {400, 110}, "LATER", UiKit::Neutral());
  auto* rate = root.sceneObject().AddComponent<RateUs>();
  // Rays and button are passed as transforms, while the star is passed as an image, so the
  // component can reach its picture settings too.
  rate->rays = &rays->transform();
  rate->accept = &accept->transform();
  rate->star = star;
  rate->shake = Nudge();
  OnClick(accept, rate, [rate] { rate->Accept(); });
  // Putting the prompt off only hides the panel; Accept is not involved.
  OnClick(later, rate, [rate] { rate->Hide(false); });
  return Finish(rate);
}

// This view skips PanelRoot and Finish, so nothing here switches it off or hides it. Both
// components are added to the object just as Fill left it.
gm::SceneObject& ShopScreens::BuildStoreNativeView(gm::Transform& canvas) {
  gm::SceneObject& view = UiKit::Fill("storeNativeView", &canvas).sceneObject();
  view.AddComponent<StoreNativeView>();
  view.AddComponent<HideOnAndroid>();
  return view;
}

// ---- the settings panel ----

gm::RectTransform& ShopScreens::BuildSettingsPanel(gm::Transform& root, SettingsButton& button) {
  // Slides down from behind the gear; its captions slide out to the left.
  // Positions are local to a holder centred on the gear, so they do not depend on the screen's size.
  gm::RectTransform& holder = UiKit::Box("settingsPanelHolder", &root, {1, 1}, {-90, -240}, {150, 150});
  // The panel is 190 high and centred 180 below the gear, which puts its top edge at -85.
  // AddSettingsRow keeps that edge in place when it adds rows.
  gm::RectTransform& panel = UiKit::Panel("settingsPanel", &holder, {0.5f, 0.5f}, {0, -180}, {150, 190},
                                          UiKit::PanelFace, UiKit::PanelRim, 50);
  // Must be set before the first AddSettingsRow call, which takes both the panel and the positions
  // from the button.
  button.panel = &panel;
  button.shownPosition = {0, -180, 0};
  button.hiddenPosition = {0, 0, 0};
  // A caption is 300 wide, so at -250 its right edge is at -100. That is 25 clear of the panel's
  // side, which is 75 from the centre.
  button.labelShownPosition = {-250, 0, 0};
  button.labelHiddenPosition = {0, 0, 0};
  gm::RectTransform& row = AddSettingsRow(button, "vibrations", "VIBRATION");
  gm::Button* toggle = UiKit::IconButton("vibrationsButton", &row, {0.5f, 0.5f}, {0, 0}, 110, "vibration");
  gm::RectTransform& off = UiKit::Box("vibrationsOff", &row, {1, 0}, {-16, 16}, {48, 48});
  off.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0.95f, 0.3f, 0.25f, 1));
  off.sceneObject().GetComponent<gm::Image>()->SetRaycastTarget(false);
  UiKit::Icon("vibrationsOffIcon", &off, {0.5f, 0.5f}, {0, 0}, {36, 36}, "close");
  // Lies exactly over the red "off" badge and is made after it, so it covers that badge while it
  // is on.
  gm::RectTransform& on = UiKit::Box("buttonON", &row, {1, 0}, {-16, 16}, {48, 48});
  on.sceneObject().AddComponent<gm::Image>()->SetColor(UiKit::Good);
  on.sceneObject().GetComponent<gm::Image>()->SetRaycastTarget(false);
  UiKit::Icon("buttonONIcon", &on, {0.5f, 0.5f}, {0, 0}, {36, 36}, "check");
  auto* vibrations = toggle->sceneObject().AddComponent<VibrationsControlButton>();
  // Only the green badge is handed over. Switching it off is enough to show the red one, which
  // stays on underneath.
  vibrations->buttonON = &on.sceneObject();
  OnClick(toggle, vibrations, [vibrations] { vibrations->OnCLick(); });
  // Closed at start, where the first opening slides it from.
  panel.SetLocalPosition(button.hiddenPosition);
  // Left off until SettingsButton::Show switches it on. Rows added later find it off and change
  // only the stored open position.
  panel.sceneObject().SetActive(false);
  return panel;
}

// Adds a row below the existing ones and returns it, so the caller can put its control in it. The
// button's panel must already be set and be a RectTransform, because it is used without a check.
gm::RectTransform& ShopScreens::AddSettingsRow(SettingsButton& button, const std::string& name,
                                               const std::string& caption) {
  constexpr float kRow = 155;
  auto* panel = dynamic_cast<gm::RectTransform*>(button.panel.Get());
  // The number of captions so far is the index of the new row, so the caption may be added to the
  // list only after this has been read.
  float index = static_cast<float>(button.labels.size());
  // The first row needs no growth, because the panel is built 190 high with that row's centre 95
  // from both the top and the foot.
  if (index > 0) {
    // Grown downwards: the top stays under the gear.
    panel->SetSizeDelta(panel->sizeDelta() + gm::Vector2(0, kRow));
    // Half the added height, because the panel grows both ways from its centre. For the second row
    // the height goes from 190 to 345 and the centre from -180 to -257.5, so the top stays at
    // -257.5 + 172.5 = -85.
    button.shownPosition.y -= kRow / 2;
    // A closed panel keeps its hidden position, from which the next opening has to start; only one
    // that is switched on is moved at once.
    if (panel->sceneObject().activeSelf()) panel->SetLocalPosition(button.shownPosition);
  }
  gm::RectTransform& row = UiKit::Box(name + "Row", panel, {0.5f, 1}, {0, -95 - kRow * index}, {130, 130});
  // The caption is made before the caller adds its control to the row, so it is drawn behind that
  // control.
  gm::RectTransform& pill =
      UiKit::Panel(name + "Caption", &row, {0.5f, 0.5f}, {0, 0}, {300, 84}, UiKit::Card, UiKit::PanelRim, 42);
  pill.sceneObject().GetComponent<gm::SvgImage>()->SetRaycastTarget(false);
  UiKit::Text(name + "CaptionLabel", &pill, {0.5f, 0.5f}, {-20, 0}, {240, 70}, caption, 34);
  // Starts at the hidden position, from which the first opening slides it out.
  pill.SetLocalPosition(button.labelHiddenPosition);
  // Adds the caption to the ones that Show and Hide move, and raises the index for the next row.
  button.labels.emplace_back(&pill);
  return row;
}

// Makes only these four panels; the others have builders that are called separately. The first
// callback goes to the rims shop and the second to the dyno test.
ShopScreens::Panels ShopScreens::Build(gm::Transform& canvas, std::function<void()> nextPhase,
                                       std::function<void()> done) {
  Panels p;
  p.dynoTest = BuildDynoTest(canvas, std::move(done));
  p.rimsShop = BuildRimsShop(canvas, std::move(nextPhase));
  // Built before the bar because BuildColors takes the pop-up as an argument. That would leave it
  // beneath the bar, which is why it is moved to the end afterwards.
  p.colorPopup = BuildColorPopup(canvas);
  p.colors = BuildColors(canvas, p.colorPopup);
  // The pop-up lies over the bar.
  p.colorPopup->transform().SetAsLastSibling();
  return p;
}

}  // namespace Gearmend
