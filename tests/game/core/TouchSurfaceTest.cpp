#include <gtest/gtest.h>

#include <vector>

#include "game/core/Control.h"
#include "game/core/TouchSurface.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend {
namespace {

gm::Engine::Options Screen(int w, int h) {
  gm::Engine::Options o;
  o.width = w;
  o.height = h;
  return o;
}

// The finger's changes as Control reports them (made after the engine, which starts Control afresh).
struct Recorder {
  Recorder() {
    id = Control::OnInputChange.Subscribe([this](bool v) { seen.push_back(v); });
  }
  // A surface still held lets go when the engine goes, after the recorder.
  ~Recorder() { Control::OnInputChange.Unsubscribe(id); }
  std::vector<bool> seen;
  uint64_t id = 0;
};

TEST(TouchSurfaceTest, PressAnywhereOnTheScreenHoldsTheFingerUntilRelease) {
  gm::Engine engine(Screen(540, 960));
  TouchSurface* surface = TouchSurface::Build();
  Recorder rec;
  auto& input = gm::Input::Get();
  // Corners, edges and the middle: the surface fills the screen whatever the canvas scale.
  const gm::Vector2 points[] = {{0.5f, 0.5f}, {539.5f, 959.5f}, {270, 480}, {0.5f, 959.5f}, {539.5f, 0.5f}};
  for (gm::Vector2 p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    input.PointerDown(p);
    engine.Run(1);
    EXPECT_TRUE(Control::Input);
    EXPECT_TRUE(surface->held());
    // Moving while held keeps the finger down; the release may land anywhere.
    input.PointerMove({p.x * 0.5f, p.y * 0.5f});
    engine.Run(1);
    EXPECT_TRUE(Control::Input);
    input.PointerUp({10, 10});
    engine.Run(1);
    EXPECT_FALSE(Control::Input);
  }
  EXPECT_EQ(rec.seen.size(), 10u);
  for (size_t i = 0; i < rec.seen.size(); ++i) EXPECT_EQ(rec.seen[i], i % 2 == 0) << i;
  EXPECT_EQ(gm::Input::pointerPosition(), gm::Vector2(10, 10));
}

TEST(TouchSurfaceTest, ElementsAboveTheSurfaceTakeThePressInstead) {
  gm::Engine engine(Screen(1080, 1920));
  TouchSurface::Build();
  Recorder rec;
  // A button later on the same canvas and a blocker on a canvas drawn above it.
  gm::SceneObject* canvas = gm::SceneObject::Find(TouchSurface::CanvasName);
  ASSERT_TRUE(canvas);
  gm::RectTransform& buttonRect = gm::RectTransform::Create("Done", &canvas->transform());
  buttonRect.SetLayout({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {300, 150});
  buttonRect.sceneObject().AddComponent<gm::Image>();
  int clicks = 0;
  buttonRect.sceneObject().AddComponent<gm::Button>()->onClick.Subscribe([&] { ++clicks; });

  gm::RectTransform& top = gm::RectTransform::Create("Hud");
  top.sceneObject().AddComponent<gm::Canvas>()->SetSortingOrder(10);
  gm::RectTransform& blocker = gm::RectTransform::Create("Blocker", &top);
  blocker.Stretch();
  blocker.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0, 0, 0, 0));
  blocker.sceneObject().SetActive(false);

  gm::Vector2 onButton;
  ASSERT_TRUE(gm::UiEvents::CenterOf("Done", onButton));
  ASSERT_TRUE(gm::UiEvents::ClickByName("Done"));
  engine.Run(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(rec.seen.empty());

  // Beside the button the surface takes it.
  ASSERT_TRUE(gm::UiEvents::ClickByName(TouchSurface::ObjectName));
  engine.Run(2);
  EXPECT_EQ(rec.seen, (std::vector<bool>{true, false}));

  // A full-screen blocker on the higher canvas swallows every touch.
  blocker.sceneObject().SetActive(true);
  for (gm::Vector2 p : {onButton, gm::Vector2(540, 1500)}) {
    gm::Input::Get().PointerDown(p);
    engine.Run(1);
    EXPECT_FALSE(Control::Input);
    gm::Input::Get().PointerUp(p);
    engine.Run(1);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(rec.seen.size(), 2u);
  // A blocker that lets touches through (a faded panel) does not.
  blocker.sceneObject().AddComponent<gm::PanelGroup>()->SetBlocksTouches(false);
  gm::Input::Get().PointerDown({540, 1500});
  engine.Run(1);
  EXPECT_TRUE(Control::Input);
}

TEST(TouchSurfaceTest, SwitchingTheSurfaceOffMidPressLetsGoOnce) {
  gm::Engine engine(Screen(540, 960));
  TouchSurface* surface = TouchSurface::Build();
  Recorder rec;
  gm::Input::Get().PointerDown({270, 480});
  engine.Run(1);
  ASSERT_TRUE(Control::Input);
  surface->sceneObject().SetActive(false);
  EXPECT_FALSE(Control::Input);
  // The finger's later release reaches no one a second time.
  gm::Input::Get().PointerUp({270, 480});
  engine.Run(1);
  EXPECT_EQ(rec.seen, (std::vector<bool>{true, false}));
  // Switched on again it works as before.
  surface->sceneObject().SetActive(true);
  gm::Input::Get().PointerDown({100, 100});
  engine.Run(1);
  EXPECT_TRUE(Control::Input);
  EXPECT_EQ(rec.seen, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace Gearmend
