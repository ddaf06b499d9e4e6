#include <gtest/gtest.h>

#include "content/UiKit.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"
#include "platform/ui/UiEvents.h"
#include "support/TestOutput.h"

namespace gm::content {
namespace {

Engine::Options Phone() {
  Engine::Options o;
  o.width = 540;  // half the reference: one canvas unit is half a pixel
  o.height = 960;
  return o;
}

int Near(const Color32& p, const Color& c) {
  auto d = [](uint8_t v, float f) { return std::abs(int(v) - int(std::lround(f * 255))); };
  return std::max({d(p.r, c.r), d(p.g, c.g), d(p.b, c.b)});
}

TEST(UiKitTest, TheKitsElementsDrawInTheirRolesColoursAndAnswerByName) {
  Engine engine(Phone());
  ASSERT_TRUE(GraphicsDevice::Ensure()) << GraphicsDevice::lastError();
  RectTransform& root = RectTransform::Create("Canvas");
  root.sceneObject().AddComponent<Canvas>();
  UiKit::Overlay("shade", &root, Color(0, 0, 0, 1));
  RectTransform& panel = UiKit::Panel("panel", &root, {0.5f, 0.5f}, {0, 0}, {960, 1400});
  UiKit::Text("title", &panel, {0.5f, 1}, {0, -100}, {900, 110}, "GREAT JOB", UiKit::Title);
  Button* go = UiKit::MakeButton("goButton", &panel, {0.5f, 0}, {0, 150}, {640, UiKit::ButtonHeight},
                                 "CONTINUE", UiKit::Primary());
  UiKit::MakeButton("videoButton", &panel, {0.5f, 0}, {0, 340}, {640, UiKit::ButtonHeight}, "X3",
                    UiKit::VideoStyle(), "video");
  UiKit::MakeButton("buyButton", &panel, {0.5f, 0}, {0, 530}, {640, UiKit::ButtonHeight}, "2,000",
                    UiKit::Accent(), "coin");
  UiKit::Icon("coin", &panel, {0, 1}, {120, -260}, {120, 120}, "coin");
  UiKit::Icon("star", &panel, {1, 1}, {-120, -260}, {120, 120}, "star");
  Image* fill = UiKit::Bar("bar", &panel, {0.5f, 0.5f}, {0, 120}, {800, 70});
  fill->SetFillAmount(0.5f);
  Button* tab = UiKit::Tab("tab", &panel, {0.5f, 0.5f}, {-200, 300}, {300, 100}, "SOLID");
  UiKit::SetTabSelected(*tab, true);
  UiKit::Tab("tab2", &panel, {0.5f, 0.5f}, {200, 300}, {300, 100}, "MATTE");
  UiKit::IconButton("next", &panel, {1, 0.5f}, {-90, 300}, 120, "arrow_right");

  engine.Step();
  auto shot = Renderer::Get().CaptureScreen();
  ASSERT_TRUE(shot);
  shot->SaveToPNG((testing::TestOutputDir("look") / "kit.png").string());

  // Each button's face shows its role's colour a little above its centre (the light band is above).
  auto faceAt = [&](const char* name) {
    Vector2 c;
    EXPECT_TRUE(UiEvents::CenterOf(name, c)) << name;
    return shot->GetPixel32(int(c.x) + 100, int(c.y) - 12);
  };
  EXPECT_LE(Near(faceAt("goButton"), UiKit::Primary().face), 8);
  EXPECT_LE(Near(faceAt("videoButton"), UiKit::VideoStyle().face), 8);
  EXPECT_LE(Near(faceAt("buyButton"), UiKit::Accent().face), 8);
  // The panel face, and the gold coin in its place.
  Vector2 p;
  ASSERT_TRUE(UiEvents::CenterOf("panel", p));
  EXPECT_LE(Near(shot->GetPixel32(int(p.x) + 150, int(p.y) + 10), UiKit::PanelFace), 12);
  ASSERT_TRUE(UiEvents::CenterOf("coin", p));
  Color32 coin = shot->GetPixel32(int(p.x) + 20, int(p.y) - 10);
  EXPECT_GT(coin.r, 200);
  EXPECT_GT(coin.g, 150);
  EXPECT_LT(coin.b, 130);
  // Half the bar is gold, the rest is the dark track.
  ASSERT_TRUE(UiEvents::CenterOf("bar", p));
  EXPECT_LE(Near(shot->GetPixel32(int(p.x) - 100, int(p.y)), UiKit::Gold), 10);
  EXPECT_LT(shot->GetPixel32(int(p.x) + 100, int(p.y)).r, 60);
  // The selected tab is light with dark text, the other dark.
  ASSERT_TRUE(UiEvents::CenterOf("tab", p));
  EXPECT_GT(shot->GetPixel32(int(p.x) - 60, int(p.y) + 18).r, 230);
  ASSERT_TRUE(UiEvents::CenterOf("tab2", p));
  EXPECT_LT(shot->GetPixel32(int(p.x) - 60, int(p.y) + 18).r, 80);

  // The caption is the button's child of a known name; labels and icons do not take the press.
  EXPECT_NE(UiEvents::FindElement("goButtonLabel"), nullptr);
  EXPECT_NE(UiEvents::FindElement("videoButtonIcon"), nullptr);
  int clicks = 0;
  go->onClick.Subscribe([&] { ++clicks; });
  ASSERT_TRUE(UiEvents::ClickByName("goButton"));
  engine.Run(2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace gm::content
