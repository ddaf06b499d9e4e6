#include "game/screens/ShopScreens.h"

#include <mutex>
#include <string>
#include <utility>

#include "content/GarageParts.h"
#include "content/UiKit.h"
#include "game/core/Game.h"
#include "game/screens/Dynamometer.h"
#include "game/screens/ColorButton.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/ColorTypeButton.h"
#include "game/screens/Colors.h"
#include "game/screens/DynoTest.h"
#include "game/screens/RimsShop.h"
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

// Activates the built panel (its component is created) and hides it at once.
template <class T>
T* Finish(T* panel) {
  panel->sceneObject().SetActive(true);
  panel->SetActiveImmediate(false);
  return panel;
}

gm::Label* CaptionOf(gm::Button* b) {
  return b ? b->sceneObject().GetComponentInChildren<gm::Label>(true) : nullptr;
}

void OnClick(gm::Button* b, const gm::Object* owner, std::function<void()> f) {
  if (b) b->onClick.Subscribe(std::move(f), owner);
}

// A white rounded face that the bar tints (tabs and colour samples).
gm::SvgImage* TintedFace(gm::RectTransform& rt, float radius) {
  return UiKit::PanelGraphic(rt, gm::Color(1, 1, 1, 1), gm::Color(0.05f, 0.07f, 0.12f, 0.55f), radius);
}

gm::SceneObject* BuildTypeButton(gm::Transform* parent) {
  gm::RectTransform& rt = UiKit::Box("colorType", parent, {0, 1}, {0, 0}, {167, 70});
  rt.sceneObject().SetActive(false);
  gm::SvgImage* face = TintedFace(rt, 30);
  auto* button = rt.sceneObject().AddComponent<gm::Button>();
  button->SetTargetGraphic(face);
  gm::Label* label = UiKit::Text("colorTypeLabel", &rt, {0.5f, 0.5f}, {0, 0}, {160, 64}, "", 30);
  label->SetWrap(false);
  auto* tab = rt.sceneObject().AddComponent<ColorTypeButton>();
  tab->label = label;
  rt.sceneObject().SetActive(true);
  return &rt.sceneObject();
}

gm::SceneObject* BuildColorButton(gm::Transform* parent) {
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
  gm::Label* price = UiKit::Text("costLabel", &badge, {0.5f, 0.5f}, {16, 0}, {90, 40}, "", 26);
  price->SetWrap(false);
  UiKit::Icon("costLock", &badge, {0.5f, 1}, {0, 56}, {52, 52}, "lock");
  auto* colorButton = rt.sceneObject().AddComponent<ColorButton>();
  colorButton->costContainer = &badge.sceneObject();
  colorButton->costLabel = price;
  rt.sceneObject().SetActive(true);
  return &rt.sceneObject();
}

}  // namespace

void ShopScreens::Register() {
  RegisterTemplates();
  Game::SetDynamometerRig([](const gm::content::DynamometerParts& parts) { Dynamometer::Attach(parts); });
}

void ShopScreens::RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    gm::Resources::RegisterPrefab(Colors::TypeButtonTemplate, BuildTypeButton);
    gm::Resources::RegisterPrefab(Colors::ColorButtonTemplate, BuildColorButton);
  });
}

ColorPopup* ShopScreens::BuildColorPopup(gm::Transform& canvas) {
  gm::RectTransform& root = PanelRoot("colorPopup", canvas);
  UiKit::Overlay("colorPopupShade", &root);
  gm::RectTransform& panel = UiKit::Panel("colorPopupPanel", &root, {0.5f, 0.5f}, {0, 60}, {880, 1000});
  UiKit::Text("colorPopupTitle", &panel, {0.5f, 1}, {0, -90}, {800, 100}, "NEW COLOR", UiKit::Title);
  gm::RectTransform& sample = UiKit::Box("colorImage", &panel, {0.5f, 1}, {0, -330}, {300, 300});
  gm::SvgImage* sampleFace = TintedFace(sample, 150);
  sampleFace->SetRaycastTarget(false);
  auto* popup = root.sceneObject().AddComponent<ColorPopup>();
  popup->colorImage = sampleFace;
  gm::Button* buy = UiKit::MakeButton("colorBuyAvailable", &panel, {0.5f, 0}, {0, 420}, {640, 150}, "0",
                                      UiKit::Accent(), "coin");
  gm::Button* cannot = UiKit::MakeButton("colorBuyUnavailable", &panel, {0.5f, 0}, {0, 420}, {640, 150}, "0",
                                         UiKit::Neutral(), "coin");
  cannot->SetInteractable(false);
  gm::Button* video = UiKit::MakeButton("colorAds", &panel, {0.5f, 0}, {0, 250}, {640, 150}, "TRY ON THIS CAR",
                                        UiKit::VideoStyle(), "video");
  gm::Button* close =
      UiKit::MakeButton("colorPopupClose", &panel, {0.5f, 0}, {0, 95}, {400, 120}, "CLOSE", UiKit::Neutral());
  popup->buyAvailable = &buy->sceneObject();
  popup->buyUnavailable = &cannot->sceneObject();
  popup->ads = &video->sceneObject();
  popup->valueLabels = {CaptionOf(buy), CaptionOf(cannot)};
  OnClick(buy, popup, [popup] { popup->Buy(); });
  OnClick(video, popup, [popup] { popup->GetFree(); });
  OnClick(close, popup, [popup] { popup->Hide(false); });
  return Finish(popup);
}

Colors* ShopScreens::BuildColors(gm::Transform& canvas, ColorPopup* popup) {
  RegisterTemplates();
  gm::RectTransform& root = PanelRoot("colors", canvas);
  root.SetLayout({0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 520}, {1040, 300});
  UiKit::PanelGraphic(root);
  gm::RectTransform& tabs = UiKit::Box("typeContainer", &root, {0.5f, 1}, {0, -50}, {1000, 90});
  tabs.SetLayout({0, 1}, {0, 1}, {0, 1}, {20, -5}, {600, 90});
  gm::RectTransform& view = UiKit::Box("scroller", &root, {0.5f, 0}, {0, 100}, {1000, 175});
  view.sceneObject().AddComponent<gm::RectMask>();
  auto* scroll = view.sceneObject().AddComponent<gm::ScrollView>();
  scroll->SetHorizontal(true);
  scroll->SetVertical(false);
  gm::RectTransform& strip = gm::RectTransform::Create("container", &view);
  strip.SetLayout({0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {100, 0});
  scroll->SetContent(&strip);
  auto* colors = root.sceneObject().AddComponent<Colors>();
  colors->typeContainer = &tabs;
  colors->container = &strip;
  colors->scroller = scroll;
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
  image->SetRaycastTarget(false);
  auto* shop = root.sceneObject().AddComponent<RimsShop>();
  shop->previewImage = image;
  gm::Button* previous = UiKit::IconButton("rimsPrevious", &panel, {0, 1}, {95, -450}, 140, "arrow_left");
  gm::Button* next = UiKit::IconButton("rimsNext", &panel, {1, 1}, {-95, -450}, 140, "arrow_right");
  shop->buttons = {&previous->transform(), &next->transform()};
  // A nudge that settles: out, back past the rest, home.
  shop->shake = gm::Curve::EaseInOut(0, 0, 1, 0);
  shop->shake.AddKey(0.15f, 1);
  shop->shake.AddKey(0.35f, -0.6f);
  shop->shake.AddKey(0.55f, 0.3f);
  gm::RectTransform& buyContent = UiKit::Box("buyContent", &panel, {0.5f, 0}, {0, 300}, {1000, 180});
  gm::Button* buy =
      UiKit::MakeButton("rimBuy", &buyContent, {0.5f, 0.5f}, {0, 0}, {640, 150}, "0", UiKit::Accent(), "coin");
  gm::Button* cannot = UiKit::MakeButton("rimBuyUnavailable", &buyContent, {0.5f, 0.5f}, {0, 0}, {640, 150}, "0",
                                         UiKit::Neutral(), "coin");
  cannot->SetInteractable(false);
  gm::RectTransform& useContent = UiKit::Box("useContent", &panel, {0.5f, 0}, {0, 300}, {1000, 180});
  gm::Button* use = UiKit::MakeButton("rimUse", &useContent, {0.5f, 0.5f}, {0, 0}, {640, 150}, "KEEP STOCK RIMS",
                                      UiKit::Primary());
  gm::Button* video =
      UiKit::MakeButton("rimVideo", &panel, {0.5f, 0}, {0, 120}, {640, 150}, "FREE", UiKit::VideoStyle(), "video");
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
  OnClick(use, shop, [shop] { shop->Buy(); });
  OnClick(video, shop, [shop] { shop->GetFree(); });
  return Finish(shop);
}

DynoTest* ShopScreens::BuildDynoTest(gm::Transform& canvas, std::function<void()> done) {
  gm::RectTransform& root = PanelRoot("dynoTest", canvas);
  gm::RectTransform& gauge = UiKit::Panel("dynoGauge", &root, {0.5f, 1}, {0, -420}, {620, 620}, UiKit::PanelFace,
                                          UiKit::PanelRim, 310);
  // The rev ring: a track and the fill over it, both swept clockwise from the top.
  auto ring = [](gm::Color c) {
    return [c](gm::Vector2 s) {
      char buf[400];
      float r = s.x * 0.5f - 34;
      std::snprintf(buf, sizeof buf,
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.1f\" height=\"%.1f\"><circle cx=\"%.1f\" "
                    "cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"rgb(%d,%d,%d)\" stroke-width=\"40\"/></svg>",
                    s.x, s.y, s.x * 0.5f, s.y * 0.5f, r, static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                    static_cast<int>(c.b * 255));
      return gm::SvgDocument::FromText(buf, "rev ring");
    };
  };
  gm::RectTransform& track = UiKit::Box("rpmTrack", &gauge, {0.5f, 0.5f}, {0, 0}, {580, 580});
  auto* trackImage = track.sceneObject().AddComponent<gm::SvgImage>();
  trackImage->SetGenerator(ring(UiKit::Track));
  trackImage->SetRaycastTarget(false);
  gm::RectTransform& fill = UiKit::Box("rpmFill", &gauge, {0.5f, 0.5f}, {0, 0}, {580, 580});
  auto* fillImage = fill.sceneObject().AddComponent<gm::SvgImage>();
  fillImage->SetGenerator(ring(gm::Color(1, 0.45f, 0.1f, 1)));
  fillImage->SetType(gm::Image::Type::Filled);
  fillImage->SetFillMethod(gm::Image::FillMethod::Radial360);
  fillImage->SetFillAmount(0.14f);
  fillImage->SetRaycastTarget(false);
  // The needle turns from the ring's start (0.14 of a turn past the top) by up to 270 degrees.
  gm::RectTransform& base = UiKit::Box("rpmPointerBase", &gauge, {0.5f, 0.5f}, {0, 0}, {10, 10});
  base.SetLocalEulerAngles({0, 0, -0.14f * 360});
  gm::RectTransform& needle = UiKit::Box("rpmPointer", &base, {0.5f, 0.5f}, {0, 0}, {18, 250});
  needle.SetPivot({0.5f, 0.08f});
  auto* needleImage = needle.sceneObject().AddComponent<gm::Image>();
  needleImage->SetColor(gm::Color(1, 0.3f, 0.2f, 1));
  needleImage->SetRaycastTarget(false);
  gm::Label* rpm = UiKit::Text("rpmLabel", &gauge, {0.5f, 0.5f}, {0, -120}, {400, 90}, "0", UiKit::Heading);
  UiKit::Text("rpmCaption", &gauge, {0.5f, 0.5f}, {0, -195}, {300, 60}, "RPM", UiKit::Small, UiKit::TextDim);
  gm::RectTransform& powerPanel = UiKit::Panel("dynoPower", &root, {0.5f, 1}, {0, -830}, {760, 130});
  UiKit::Text("powerCaption", &powerPanel, {0, 0.5f}, {90, 0}, {140, 80}, "HP", UiKit::Heading);
  gm::Image* power = UiKit::Bar("powerBar", &powerPanel, {0.5f, 0.5f}, {70, 0}, {540, 64}, UiKit::Good);
  gm::Label* countdown =
      UiKit::Text("countdown", &root, {0.5f, 0.5f}, {0, -120}, {800, 300}, "3", 220, UiKit::Gold);
  auto* dyno = root.sceneObject().AddComponent<DynoTest>();
  dyno->rpmPointer = &needle;
  dyno->rpmFill = fillImage;
  dyno->powerBar = power;
  dyno->rpmLabel = rpm;
  dyno->countdown = countdown;
  dyno->done = std::move(done);
  return Finish(dyno);
}

ShopScreens::Panels ShopScreens::Build(gm::Transform& canvas, std::function<void()> nextPhase,
                                       std::function<void()> done) {
  Panels p;
  p.dynoTest = BuildDynoTest(canvas, std::move(done));
  p.rimsShop = BuildRimsShop(canvas, std::move(nextPhase));
  p.colorPopup = BuildColorPopup(canvas);
  p.colors = BuildColors(canvas, p.colorPopup);
  // The pop-up lies over the bar.
  p.colorPopup->transform().SetAsLastSibling();
  return p;
}

}  // namespace Gearmend
