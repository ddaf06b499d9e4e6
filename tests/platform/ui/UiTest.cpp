#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEvents.h"

namespace gm {
namespace {

Engine::Options Screen(int w, int h) {
  Engine::Options o;
  o.width = w;
  o.height = h;
  return o;
}

Canvas* MakeCanvas(const std::string& name = "canvas") {
  RectTransform& rt = RectTransform::Create(name);
  return rt.sceneObject().AddComponent<Canvas>();
}

// An element at an anchored spot of its parent, sized in reference units.
RectTransform& Element(const std::string& name, Transform& parent, Vector2 anchor, Vector2 pos,
                       Vector2 size) {
  RectTransform& rt = RectTransform::Create(name, &parent);
  rt.SetLayout(anchor, anchor, {0.5f, 0.5f}, pos, size);
  return rt;
}

Image* AddImage(RectTransform& rt, Color c) {
  auto* img = rt.sceneObject().AddComponent<Image>();
  img->SetColor(c);
  return img;
}

// Presses and releases through the input layer, a frame for each.
void Tap(Engine& engine, Vector2 p) {
  Input::Get().PointerDown(p);
  Input::Get().PointerUp(p);
  engine.Run(2);
}

int InkIn(const Texture2D& img, const Rect& r) {
  int n = 0;
  for (int y = int(r.y); y < int(r.y + r.height); ++y)
    for (int x = int(r.x); x < int(r.x + r.width); ++x)
      if (img.GetPixel32(x, y).r > 128) ++n;
  return n;
}

TEST(UiDrawTest, OpacityFillAndTextShowInThePixels) {
  // A fifth of the reference resolution: one reference unit is 0.2 pixels.
  Engine engine(Screen(216, 384));
  ASSERT_TRUE(GraphicsDevice::Ensure()) << GraphicsDevice::lastError();
  Canvas* canvas = MakeCanvas();
  Transform& root = canvas->transform();
  AddImage(RectTransform::Create("bg", &root), Color::Black())->rectTransform()->Stretch();
  // Half-transparent white panel, top left.
  RectTransform& faded = Element("faded", root, {0, 1}, {150, -150}, {200, 200});
  AddImage(faded, Color::White());
  faded.sceneObject().AddComponent<PanelGroup>()->SetAlpha(0.5f);
  // A bar a quarter filled from the left, middle.
  RectTransform& bar = Element("bar", root, {0.5f, 0.5f}, {0, 0}, {800, 100});
  Image* fill = AddImage(bar, Color(1, 0, 0));
  fill->SetType(Image::Type::Filled);
  fill->SetFillAmount(0.25f);
  // A dial half swept clockwise from the top: the right half.
  RectTransform& dial = Element("dial", root, {0.5f, 0}, {0, 300}, {300, 300});
  Image* radial = AddImage(dial, Color(0, 1, 0));
  radial->SetType(Image::Type::Filled);
  radial->SetFillMethod(Image::FillMethod::Radial360);
  radial->SetFillAmount(0.5f);
  // Two labels, with and without group separators.
  RectTransform& a = Element("grouped", root, {0.5f, 1}, {0, -400}, {1000, 150});
  auto* grouped = a.sceneObject().AddComponent<Label>();
  grouped->SetText(NumberFormat::Grouped(12345678));
  grouped->SetFontSize(120);
  RectTransform& b = Element("plain", root, {0.5f, 1}, {0, -600}, {1000, 150});
  auto* plain = b.sceneObject().AddComponent<Label>();
  plain->SetText("12345678");
  plain->SetFontSize(120);

  auto shot = Renderer::Get().CaptureScreen();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 216);
  Color32 half = shot->GetPixel32(30, 384 - 30);
  EXPECT_NEAR(half.r, 128, 3);
  EXPECT_NEAR(half.g, 128, 3);
  // The fill covers x in [28, 68) of the bar's [28, 188).
  EXPECT_EQ(shot->GetPixel32(40, 192), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(shot->GetPixel32(100, 192), (Color32{0, 0, 0, 255}));
  Color32 right = shot->GetPixel32(118, 60), left = shot->GetPixel32(98, 60);
  EXPECT_EQ(right.g, 255);
  EXPECT_EQ(left.g, 0);
  // Text draws ink inside its rectangle, and the separators are ink of their own.
  int inkGrouped = InkIn(*shot, a.ScreenRect()), inkPlain = InkIn(*shot, b.ScreenRect());
  EXPECT_GT(inkPlain, 40);
  EXPECT_GT(inkGrouped, inkPlain);
  EXPECT_GT(grouped->preferredWidth(), plain->preferredWidth() + 40);
  // Outside the labels' rows nothing white was drawn.
  EXPECT_EQ(InkIn(*shot, Rect{0, 230, 216, 10}), 0);

  // Changes show in the next picture: opacity 0 hides the panel, a full bar covers it all.
  faded.sceneObject().GetComponent<PanelGroup>()->SetAlpha(0);
  fill->SetFillAmount(1);
  shot = Renderer::Get().CaptureScreen();
  EXPECT_EQ(shot->GetPixel32(30, 384 - 30).r, 0);
  EXPECT_EQ(shot->GetPixel32(180, 192), (Color32{255, 0, 0, 255}));
}

TEST(UiEventsTest, TopmostElementTakesTheClick) {
  Engine engine(Screen(540, 960));
  Canvas* low = MakeCanvas("low");
  Canvas* high = MakeCanvas("high");
  high->SetSortingOrder(5);
  int clicks[3] = {0, 0, 0};
  auto button = [&](Canvas* c, const char* name, Vector2 pos, int slot) {
    RectTransform& rt = Element(name, c->transform(), {0.5f, 0.5f}, pos, {400, 200});
    AddImage(rt, Color::White());
    rt.sceneObject().AddComponent<Button>()->onClick.Subscribe([&clicks, slot] { ++clicks[slot]; });
    return &rt;
  };
  // Within one canvas the later sibling is on top; a canvas of higher order is above both.
  button(low, "first", {0, 0}, 0);
  button(low, "second", {100, 0}, 1);
  Tap(engine, {270 + 25, 480});  // both of the low canvas' buttons are here
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[0], 0);
  button(high, "cover", {100, 0}, 2);
  Tap(engine, {270 + 25, 480});
  EXPECT_EQ(clicks[2], 1);
  EXPECT_EQ(clicks[1], 1);
  // Released away from the pressed button: no click.
  Input::Get().PointerDown({295, 480});
  engine.Step();
  Input::Get().PointerUp({10, 10});
  engine.Step();
  EXPECT_EQ(clicks[2], 1);
  // A click by name goes through the same routing: at the centre of "first" the cover is on top.
  ASSERT_TRUE(UiEvents::ClickByName("first"));
  engine.Run(2);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[2], 2);
}

TEST(UiEventsTest, TouchBlockingPanelSwallowsTheTouch) {
  Engine engine(Screen(540, 960));
  Canvas* canvas = MakeCanvas();
  RectTransform& rt = Element("buy", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200});
  AddImage(rt, Color::White());
  int clicks = 0;
  rt.sceneObject().AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
  // A full-screen blocker above it, fully transparent.
  RectTransform& blocker = RectTransform::Create("blocker", &canvas->transform());
  blocker.Stretch();
  AddImage(blocker, Color(0, 0, 0, 0));
  auto* group = blocker.sceneObject().AddComponent<PanelGroup>();
  group->SetAlpha(0);
  Tap(engine, {270, 480});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(UiEvents::Get().pressBeganOnElement());
  group->SetBlocksTouches(false);
  Tap(engine, {270, 480});
  EXPECT_EQ(clicks, 1);
  // A group that is not interactable keeps its buttons from clicking.
  rt.sceneObject().AddComponent<PanelGroup>()->SetInteractable(false);
  Tap(engine, {270, 480});
  EXPECT_EQ(clicks, 1);
  // Inactive elements take no touches at all.
  blocker.sceneObject().SetActive(false);
  rt.sceneObject().SetActive(false);
  Tap(engine, {270, 480});
  EXPECT_FALSE(UiEvents::Get().pressBeganOnElement());
}

TEST(UiLayoutTest, LayoutFollowsAnchorsWhenTheScreenChanges) {
  Engine engine(Screen(1080, 1920));
  Canvas* canvas = MakeCanvas();
  RectTransform& corner = Element("corner", canvas->transform(), {1, 1}, {-100, -100}, {200, 100});
  RectTransform& stretched = RectTransform::Create("strip", &canvas->transform());
  stretched.SetAnchors({0, 0}, {1, 0});
  stretched.SetPivot({0.5f, 0});
  stretched.SetSizeDelta({-40, 300});  // 20 in from each side, 300 tall, at the bottom
  stretched.SetAnchoredPosition({0, 0});
  RectTransform& child = Element("child", corner, {0, 0}, {0, 0}, {10, 10});
  struct Case {
    int w, h;
  };
  for (Case c : {Case{1080, 1920}, Case{540, 960}, Case{1920, 1080}, Case{720, 1600}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine.SetScreenSize(c.w, c.h);
    engine.Step();
    float s = canvas->scaleFactor();
    EXPECT_NEAR(s, std::sqrt(float(c.w) / 1080 * float(c.h) / 1920), 1e-4);
    Rect r = corner.ScreenRect();
    EXPECT_NEAR(r.x + r.width / 2, c.w - 100 * s, 0.01f);
    EXPECT_NEAR(r.y + r.height / 2, c.h - 100 * s, 0.01f);
    EXPECT_NEAR(r.width, 200 * s, 0.01f);
    Rect strip = stretched.ScreenRect();
    EXPECT_NEAR(strip.x, 20 * s, 0.01f);
    EXPECT_NEAR(strip.width, c.w - 40 * s, 0.02f);
    EXPECT_NEAR(strip.y, 0, 0.01f);
    EXPECT_NEAR(strip.height, 300 * s, 0.01f);
    // Children follow their parent's lower-left corner.
    EXPECT_NEAR(child.ScreenCenter().x, r.x, 0.01f);
    EXPECT_NEAR(child.ScreenCenter().y, r.y, 0.01f);
  }
  // A canvas added to a plain object gets its rectangle and lays out like the first one.
  auto* plain = SceneObject::Create("plain canvas");
  plain->AddComponent<Canvas>();
  RectTransform& inPlain = Element("inPlain", plain->transform(), {0, 0}, {100, 100}, {200, 200});
  engine.Step();
  EXPECT_NEAR(inPlain.ScreenCenter().x, 100 * canvas->scaleFactor(), 0.01f);
  // A move through the Transform API is kept as the new anchored position.
  engine.SetScreenSize(1080, 1920);
  engine.Step();
  corner.SetPosition(corner.position() + Vector3(-50, 0, 0));
  engine.Step();
  EXPECT_NEAR(corner.anchoredPosition().x, -150, 0.01f);
  engine.SetScreenSize(540, 960);
  engine.Step();
  EXPECT_NEAR(corner.ScreenCenter().x, 540 - 75, 0.01f);
}

// Where every rectangle of an interface ends up, frame after frame, while the scene changes under it.
std::vector<std::vector<float>> LayoutTrace(bool straightforward) {
  Engine::Options o = Screen(1080, 1920);
  o.straightforward = straightforward;
  Engine engine(o);
  Canvas* canvas = MakeCanvas();
  std::vector<RectTransform*> rects;
  auto add = [&](RectTransform& rt) -> RectTransform& {
    rects.push_back(&rt);
    return rt;
  };
  RectTransform& panel = add(RectTransform::Create("panel", &canvas->transform()));
  panel.Stretch(20, 40, 20, 200);
  panel.SetPivot({0.25f, 0.75f});  // off centre, so a child at the default anchors sits off its origin
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    RectTransform& row = add(RectTransform::Create("row", &panel));
    row.SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, -150.0f * i}, {-10, 140});
    RectTransform& icon = add(Element("icon", row, {1, 0.5f}, {-60, 0}, {100, 100}));
    add(Element("label", icon, {0, 0}, {5, 5}, {50, 20}));
    rows.push_back(&row);
  }
  RectTransform* late = nullptr;
  const std::vector<std::function<void()>> steps = {
      [] {},
      [&] { engine.SetScreenSize(720, 1600); },
      [&] { rows[1]->SetPosition(rows[1]->position() + Vector3(33.3f, -7.7f, 0)); },
      [&] {
        rows[2]->GetChild(0)->GetChild(0)->SetLocalPosition({1.1f, 2.2f, 0.5f});
      },
      [&] {
        panel.SetSizeDelta({-100, -333});
      },
      [&] { rows[2]->SetParent(rows[0], false); },
      [&] { late = &add(SceneObject::Create("late", &panel)->UseTransform<RectTransform>()); },
      [&] {
        late->SetPivot({0, 0});
      },
      [&] {
        rows[0]->GetChild(0)->SetLocalScale({2, 2, 1});
      },
      [&] { engine.SetScreenSize(1080, 1920); },
      [&] { rows[1]->sceneObject().SetActive(false); },
      [&] {
        panel.SetAnchors({0.1f, 0}, {0.9f, 1});
      },
  };
  std::vector<std::vector<float>> trace;
  for (const auto& step : steps) {
    step();
    for (int frame = 0; frame < 2; ++frame) {
      engine.Step();
      std::vector<float> f;
      for (RectTransform* rt : rects) {
        Vector3 lp = rt->localPosition();
        Vector2 ap = rt->anchoredPosition();
        Rect r = rt->ScreenRect();
        f.insert(f.end(), {lp.x, lp.y, lp.z, ap.x, ap.y, r.x, r.y, r.width, r.height});
      }
      trace.push_back(std::move(f));
    }
  }
  return trace;
}

// The layout pass skips subtrees nothing has moved in; what it places is what placing every rectangle gives.
TEST(UiLayoutTest, SkippingUnchangedSubtreesPlacesEveryRectangleAsAFullPassDoes) {
  const auto kept = LayoutTrace(false), full = LayoutTrace(true);
  ASSERT_EQ(kept.size(), full.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(kept[i], full[i]);
  }
  // The steps do move things: the frames are not all alike.
  EXPECT_NE(full.front(), full.back());
}

TEST(UiEventsTest, ScrollViewDragsClampsAndCancelsClicks) {
  Engine engine(Screen(540, 960));  // scale 0.5
  Canvas* canvas = MakeCanvas();
  RectTransform& view = Element("view", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {600, 800});
  AddImage(view, Color(0.2f, 0.2f, 0.2f));
  auto* scroll = view.sceneObject().AddComponent<ScrollView>();
  RectTransform& content = RectTransform::Create("content", &view);
  content.SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 2400});  // top-aligned, three views tall
  scroll->SetContent(&content);
  RectTransform& item = Element("item", content, {0.5f, 1}, {0, -200}, {400, 200});
  AddImage(item, Color::White());
  int clicks = 0, begins = 0;
  item.sceneObject().AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
  scroll->beginDrag.Subscribe([&](const PointerData&) { ++begins; });
  engine.Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // the top shows
  // The item is at the top of the view: tap it.
  Vector2 at = item.ScreenCenter();
  Tap(engine, at);
  EXPECT_EQ(clicks, 1);
  // Drag up: a small move does not start a drag; past the threshold the content follows the finger from
  // there (200 screen pixels, 400 units) and the click is cancelled.
  Input& in = Input::Get();
  in.PointerDown(at);
  engine.Step();
  in.PointerMove(at + Vector2(0, 5));
  engine.Step();
  EXPECT_EQ(begins, 0);
  in.PointerMove(at + Vector2(0, 100));
  engine.Step();
  EXPECT_EQ(begins, 1);
  in.PointerMove(at + Vector2(0, 300));
  engine.Step();
  in.PointerUp(at + Vector2(0, 300));
  engine.Step();
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 400.0f / 1600, 1e-3);
  // The item moved above the viewport: clipped, it takes no touch where it now is.
  EXPECT_EQ(UiEvents::Get().Raycast(item.ScreenCenter()), nullptr);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content.ScreenRect().y, view.ScreenRect().y, 0.01f);
  // Dragging past the end stops at the edge.
  in.PointerDown(view.ScreenCenter());
  engine.Step();
  in.PointerMove(view.ScreenCenter() + Vector2(0, 300));
  engine.Step();
  in.PointerUp(view.ScreenCenter() + Vector2(0, 300));
  engine.Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

TEST(UiEventsTest, ClickByNameFindsOnlyActiveElements) {
  Engine engine(Screen(540, 960));
  Canvas* canvas = MakeCanvas();
  RectTransform& rt = Element("Play", canvas->transform(), {0, 0}, {300, 300}, {200, 200});
  AddImage(rt, Color::White());
  int clicks = 0;
  rt.sceneObject().AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
  EXPECT_FALSE(UiEvents::ClickByName("Missing"));
  ASSERT_TRUE(UiEvents::ClickByName("Play"));
  engine.Step();
  EXPECT_EQ(clicks, 0);  // the release lands in the next frame, as a tap does
  engine.Step();
  EXPECT_EQ(clicks, 1);
  rt.sceneObject().SetActive(false);
  EXPECT_FALSE(UiEvents::ClickByName("Play"));
}

TEST(NumberFormatTest, GroupsDigitsInThrees) {
  struct Case {
    int64_t value;
    const char* text;
  };
  for (Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{-1234567, "-1,234,567"},
                 Case{INT64_MIN, "-9,223,372,036,854,775,808"}})
    EXPECT_EQ(NumberFormat::Grouped(c.value), c.text);
}

// What a walk of the scene finds: through active objects from the roots, the first enabled canvas on each
// path (nested ones belong to it), then in sorting order (equal orders keep the walk's order).
void WalkCanvases(SceneObject* o, std::vector<Canvas*>& out) {
  if (!o->activeSelf()) return;
  if (Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;
  }
  for (int i = 0; i < o->ChildCount(); ++i) WalkCanvases(o->Child(i), out);
}
std::vector<Canvas*> WalkedCanvases() {
  std::vector<Canvas*> out;
  for (SceneObject* root : Engine::Current()->RootObjects()) WalkCanvases(root, out);
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  return out;
}

// The canvas system keeps the canvases as they are enabled; whatever the scene does, its root canvases
// come out as the walk finds them.
TEST(UiTest, KeptCanvasesComeOutAsAWalkOfTheSceneFindsThem) {
  Engine engine;
  auto* a = SceneObject::Create("a");
  auto* b = SceneObject::Create("b");
  auto* inner = SceneObject::Create("inner", &a->transform());
  auto* c = SceneObject::Create("c", &b->transform());
  Canvas* ca = a->AddComponent<Canvas>();
  Canvas* cinner = inner->AddComponent<Canvas>();
  Canvas* cb = b->AddComponent<Canvas>();
  Canvas* cc = c->AddComponent<Canvas>();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"created", [] {}},
      {"outer disabled", [&] { ca->SetEnabled(false); }},
      {"outer enabled", [&] { ca->SetEnabled(true); }},
      {"outer inactive", [&] { a->SetActive(false); }},
      {"outer active", [&] { a->SetActive(true); }},
      {"moved out", [&] { inner->transform().SetParent(nullptr); }},
      {"root moved", [&] { inner->transform().SetAsFirstSibling(); }},
      {"nested moved out", [&] { c->transform().SetParent(&a->transform()); }},
      {"holder disabled", [&] { ca->SetEnabled(false); }},
      {"sorted", [&] { cb->SetSortingOrder(-1); }},
      {"destroyed",
       [&] {
         SceneObject::Destroy(b);
         engine.Step();
       }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    EXPECT_EQ(engine.System<CanvasSystem>().RootCanvases(), WalkedCanvases());
  }
  EXPECT_EQ(engine.System<CanvasSystem>().RootCanvases(), (std::vector<Canvas*>{cinner, cc}));
}

// What a walk of the scene finds by name: the first object in a depth-first walk from the roots through
// active, living objects; an interface element must also have a rectangle and sit under the path's
// ancestors.
SceneObject* WalkFind(SceneObject* o, const std::string& name, bool element) {
  if (!o->activeSelf() || o->IsDestroyed()) return nullptr;
  if (o->Name() == name && (!element || o->transform().isRect())) return o;
  for (int i = 0; i < o->ChildCount(); ++i)
    if (SceneObject* f = WalkFind(o->Child(i), name, element)) return f;
  return nullptr;
}
SceneObject* Walked(const std::string& name, bool element) {
  for (SceneObject* root : Engine::Current()->RootObjects())
    if (SceneObject* f = WalkFind(root, name, element)) return f;
  return nullptr;
}

// Lookups by name keep their answers between frames; whatever the scene does, they answer as the walk does.
TEST(UiTest, KeptLookupsByNameAnswerAsAWalkOfTheSceneDoes) {
  Engine engine;
  Canvas* canvas = MakeCanvas();
  RectTransform& panel = RectTransform::Create("panel", &canvas->transform());
  RectTransform& first = RectTransform::Create("item", &panel);
  RectTransform& second = RectTransform::Create("item", &canvas->transform());
  SceneObject* plain = SceneObject::Create("plain", &canvas->transform());
  SceneObject* other = SceneObject::Create("other");
  const std::vector<std::string> names = {"item", "plain", "panel", "other", "renamed"};
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"created", [] {}},
      {"first inactive", [&] { first.sceneObject().SetActive(false); }},
      {"first active", [&] { first.sceneObject().SetActive(true); }},
      {"panel inactive", [&] { panel.sceneObject().SetActive(false); }},
      {"panel active", [&] { panel.sceneObject().SetActive(true); }},
      {"first renamed", [&] { first.sceneObject().SetName("renamed"); }},
      {"second renamed through a component", [&] { second.SetName("renamed"); }},
      {"names back",
       [&] {
         first.sceneObject().SetName("item");
         second.sceneObject().SetName("item");
       }},
      {"second first among siblings", [&] { second.SetAsFirstSibling(); }},
      {"second moved under other", [&] { second.SetParent(&other->transform()); }},
      {"other before the canvas", [&] { other->transform().SetAsFirstSibling(); }},
      {"plain gets a rectangle", [&] { plain->UseTransform<RectTransform>(); }},
      {"new object named other under the canvas",
       [&] { SceneObject::Create("other", &canvas->transform())->transform().SetAsFirstSibling(); }},
      {"second queued for destruction", [&] { SceneObject::Destroy(&second.sceneObject()); }},
      {"second destroyed", [&] { engine.Step(); }},
      {"panel destroyed now", [&] { SceneObject::DestroyImmediate(&panel.sceneObject()); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    // Twice: the second answer comes from what the first one kept.
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UiEvents::FindElement(name), Walked(name, true));
        EXPECT_EQ(SceneObject::Find(name), Walked(name, false));
      }
  }
  EXPECT_EQ(UiEvents::FindElement("plain"), plain);
}

}  // namespace
}  // namespace gm
