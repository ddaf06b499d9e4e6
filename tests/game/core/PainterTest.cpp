#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "CarTestKit.h"
#include "GameFixture.h"
#include "content/PainterToolBuilder.h"
#include "game/core/ColorContainer.h"
#include "game/core/Control.h"
#include "game/core/Dimmer.h"
#include "game/core/Haptics.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/Painter.h"
#include "game/core/PainterObjectContainer.h"
#include "game/core/Parameter.h"
#include "game/core/RepairableObject.h"
#include "game/core/ShaderProperties.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vectors.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"

namespace Gearmend::test {
namespace {

// ---- picking ----

// On a 1080 x 1920 screen the silhouette is 128 texels across and 228 high; its square starts 50 rows up.
constexpr float kA = 128.0f / 1080.0f;
constexpr int kOffset = 50;

gm::Vector3 ScreenOf(int column, int row) {
  return gm::Vector3(static_cast<float>(column) / kA, static_cast<float>(row + kOffset) / kA, 0);
}

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<gm::Engine>();
    painter = Painter::Assemble(nullptr, nullptr, nullptr, nullptr, 1);
    painter->Silhouette().Fill(gm::Color(0, 0, 0, 0));
  }
  void Opaque(int column, int row) { painter->Silhouette().SetPixel32(column, row, {200, 200, 200, 255}); }
  std::unique_ptr<gm::Engine> engine;
  Painter* painter = nullptr;
};

TEST_F(PickTest, OnTheCarTheToolWorksWhereItIs) {
  Opaque(40, 70);
  gm::Vector3 at = ScreenOf(40, 70) + gm::Vector3(1, -2, 0);
  EXPECT_EQ(painter->PickPoint(at), at);
}

TEST_F(PickTest, BesideTheCarInTheLowerHalfTheSecondCarTexelUpwardsIsWorked) {
  // A thin lower edge (a sill) and the body further up; the first texel met is not taken.
  Opaque(40, 30);
  Opaque(40, 50);
  Opaque(40, 51);
  gm::Vector3 picked = painter->PickPoint(ScreenOf(40, 10));
  EXPECT_FLOAT_EQ(picked.x, 40.0f / 128.0f * 1080.0f);
  EXPECT_FLOAT_EQ(picked.y, (kOffset + 50) / 128.0f * 1080.0f);
}

TEST_F(PickTest, BesideTheCarInTheUpperHalfTheFirstCarTexelDownwardsIsWorked) {
  Opaque(90, 100);
  Opaque(90, 80);
  gm::Vector3 picked = painter->PickPoint(ScreenOf(90, 120));
  EXPECT_FLOAT_EQ(picked.x, 90.0f / 128.0f * 1080.0f);
  EXPECT_FLOAT_EQ(picked.y, (kOffset + 100) / 128.0f * 1080.0f);
}

TEST_F(PickTest, WithNothingStraightUpOrDownTheSearchGoesDiagonallyTowardsTheMiddle) {
  struct Case {
    int x, y;    // touched texel
    int cx, cy;  // the car texel on its diagonal
  } cases[] = {{10, 10, 30, 30}, {120, 10, 100, 30}, {10, 120, 30, 100}, {120, 120, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    painter->Silhouette().Fill(gm::Color(0, 0, 0, 0));
    Opaque(c.cx, c.cy);
    // The lower half wants a second texel: the next one on the diagonal.
    if (c.y <= 64) Opaque(c.cx + (c.x <= 64 ? 1 : -1), c.cy + 1);
    gm::Vector3 picked = painter->PickPoint(ScreenOf(c.x, c.y));
    int column = c.y <= 64 ? c.cx + (c.x <= 64 ? 1 : -1) : c.cx;
    int row = c.y <= 64 ? c.cy + 1 : c.cy;
    EXPECT_FLOAT_EQ(picked.x, column / 128.0f * 1080.0f);
    EXPECT_FLOAT_EQ(picked.y, (kOffset + row) / 128.0f * 1080.0f);
  }
}

TEST_F(PickTest, TheCountCarriesFromTheVerticalSearchIntoTheDiagonalOne) {
  Opaque(20, 40);  // straight up: the first car texel
  Opaque(35, 25);  // on the diagonal: the second
  gm::Vector3 picked = painter->PickPoint(ScreenOf(20, 10));
  EXPECT_FLOAT_EQ(picked.x, 35 / 128.0f * 1080.0f);
  EXPECT_FLOAT_EQ(picked.y, (kOffset + 25) / 128.0f * 1080.0f);
}

// The outermost columns and rows of the silhouette are searched like any other.
TEST_F(PickTest, TheSilhouettesEdgeTexelsAreSearchedToo) {
  struct Case {
    const char* name;
    int x, y;    // touched texel
    int cx, cy;  // the car texel picked
  } cases[] = {{"left column", 0, 120, 0, 100},
               {"right column", 127, 120, 127, 100},
               {"bottom row", 40, 120, 40, 0},
               {"top row", 40, 10, 40, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    painter->Silhouette().Fill(gm::Color(0, 0, 0, 0));
    Opaque(c.cx, c.cy);
    if (c.y <= 64) Opaque(c.cx, c.cy - 1);  // the lower half takes the second texel met
    gm::Vector3 picked = painter->PickPoint(ScreenOf(c.x, c.y));
    EXPECT_FLOAT_EQ(picked.x, c.cx / 128.0f * 1080.0f);
    EXPECT_FLOAT_EQ(picked.y, (kOffset + c.cy) / 128.0f * 1080.0f);
  }
}

TEST_F(PickTest, WithoutTheCarInSightTheToolStaysWhereItIs) {
  gm::Vector3 at = ScreenOf(20, 10);
  EXPECT_EQ(painter->PickPoint(at), at);
  // Far off the image the texel is clamped to its edge, and nothing is found from there either.
  gm::Vector3 off(-500, 5000, 0);
  EXPECT_EQ(painter->PickPoint(off), off);
}

// ---- the painter in the main scene ----

class PainterTest : public GameFixture {
 protected:
  static constexpr int kCar = 4;
  static void SetUpTestSuite() {
    GameFixture::SetUpTestSuite();
    TestCar panel;
    panel.cells = 16;
    RegisterTestCar("panel", panel);
  }
  void SetUp() override {
    GameFixture::SetUp();
    config->rustColors = {gm::Color(0.48f, 0.25f, 0.11f, 0.25f)};
    ObjectData panel;
    panel.name = "panel";
    config->objects.push_back(panel);
    StartManager();
    tools = gm::content::PainterToolBuilder::Build(*cameraObject);
    game = cameraObject->GetComponent<gm::Camera>();
    painter = Painter::Assemble(tools.polisher, tools.airbrush, game, tools.inputCamera, tools.rayMask);
    Manager::LoadObject(kCar);
    car = Manager::RepairableObject();
    ASSERT_NE(car, nullptr);
    Frames(3);
  }
  void TearDown() override {
    Control::ResetState();
    GameFixture::TearDown();
  }
  // Holds the finger where the tool lands on a screen point (the tool works above and beside the finger).
  void HoldToolAt(const gm::Vector3& screen) {
    gm::Vector3 c = Control::ScreenCenter();
    float h = static_cast<float>(engine->screenHeight());
    gm::Vector3 finger = c + (screen - c - gm::Vector3(0, h * 0.125f, 0)) / 1.25f;
    gm::Input::Get().PointerMove(gm::Vector2(finger.x, finger.y));
    Frames(1);
    Control::Report(true);
  }
  gm::Vector3 Screen(const gm::Vector3& world) const {
    gm::Vector3 s = game->WorldToScreenPoint(world);
    return gm::Vector3(s.x, s.y, 0);
  }
  // Vertices of the car's paint whose authored world position lies within r of p.
  std::vector<int> Near(const gm::Vector3& p, float r) const {
    std::vector<int> out;
    car->meshes[0].SelectByScan(p, r, out);
    return out;
  }

  gm::content::PainterToolParts tools;
  gm::Camera* game = nullptr;
  Painter* painter = nullptr;
  RepairableObject* car = nullptr;
};

TEST_F(PainterTest, HoldingOnTheCarPolishesTheVerticesUnderTheToolOnly) {
  ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
  const gm::Vector3 target(-0.9f, 0.8f, 0.6f);  // on the car's left side, seen from the first viewpoint
  HoldToolAt(Screen(target));
  MeshContainer& m = car->meshes[0];
  const std::vector<gm::Vector3> before = m.vertices;
  int pulses = Haptics::PulseCount();
  Frames(40);
  // The silhouette shows the car and the space around it.
  int opaque = 0;
  for (const auto& px : painter->Silhouette().GetPixels32()) opaque += px.a > 0 ? 1 : 0;
  EXPECT_GT(opaque, 200);
  EXPECT_LT(opaque, 128 * 128 - 200);
  EXPECT_TRUE(painter->SilhouetteUpToDate());
  // The polisher sits on the spot it works, facing into the surface.
  gm::Vector3 tool = painter->Tool()->Position();
  EXPECT_LT(gm::Vectors::Distance(tool, target), 0.05f);
  EXPECT_GT(glm::dot(painter->Tool()->Rotation() * gm::Vector3(0, 0, 1), gm::Vector3(1, 0, 0)), 0.95f);
  // Within the radius: dents out, normals back, colour near the base; further away nothing changed.
  const float radius = painter->Radius();
  for (int v : Near(target, radius * 0.9f)) {
    size_t i = static_cast<size_t>(v);
    EXPECT_TRUE(car->ValidateValue(0, m.Offset(v))) << v;
    EXPECT_EQ(m.normals[i], m.defaultNormals[i]) << v;
    EXPECT_GT(m.colors[i].a, 0.45f) << v;
  }
  std::vector<int> inside = Near(target, radius * 1.1f);
  for (int v = 0; v < m.VertexCount(); ++v) {
    if (std::find(inside.begin(), inside.end(), v) != inside.end()) continue;
    EXPECT_EQ(m.vertices[static_cast<size_t>(v)], before[static_cast<size_t>(v)]) << v;
  }
  EXPECT_EQ(m.mesh->vertices(), m.vertices);
  EXPECT_GT(car->StagePrecision, 0.0f);
  // The busy frames gave pulses and dust.
  EXPECT_GT(Haptics::PulseCount(), pulses);
  // A normal under the tool turned off along the other two axes is set back in one frame.
  const std::vector<int> under = Near(target, radius * 0.5f);
  ASSERT_FALSE(under.empty());
  const size_t v = static_cast<size_t>(under.front());
  m.normals[v] = m.defaultNormals[v] + gm::Vector3(0, 0.5f, 0.5f);
  Frames(1);
  EXPECT_EQ(m.normals[v], m.defaultNormals[v]);
}

// The fader in front of the camera would make the silhouette solid; it is drawn once the fade is over.
TEST_F(PainterTest, TheSilhouetteWaitsForAFadeToEnd) {
  ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
  Dimmer* dimmer = Manager::Instance()->dimmer.Get();
  ASSERT_NE(dimmer, nullptr);
  dimmer->Show(0.3f, nullptr);
  HoldToolAt(Screen(gm::Vector3(-0.9f, 0.8f, 0.6f)));
  Frames(10);
  ASSERT_GT(dimmer->Alpha(), 0.0f);
  EXPECT_FALSE(painter->SilhouetteUpToDate());
  dimmer->Hide();
  Frames(45);
  ASSERT_FALSE(dimmer->IsActive());
  EXPECT_TRUE(painter->SilhouetteUpToDate());
  int opaque = 0;
  for (const auto& px : painter->Silhouette().GetPixels32()) opaque += px.a > 0 ? 1 : 0;
  EXPECT_LT(opaque, 128 * 128 / 2);
}

// Held frames with nothing changed reuse the silhouette; each change of what it shows draws one anew.
TEST_F(PainterTest, TheSilhouetteIsDrawnAgainOnlyWhenWhatItShowsChanged) {
  ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
  struct Case {
    const char* name;
    std::function<void()> change;
    bool redrawnDifferently;  // the radius changes no pixel: the tool is not on the car's layer
  };
  const Case cases[] = {
      {"the input camera moved",
       [this] { tools.inputCamera->transform().Translate(gm::Vector3(0.05f, 0, 0)); }, true},
      {"the lens widened", [this] { game->SetFieldOfView(game->fieldOfView() + 5); }, true},
      {"the car moved", [this] { car->transform().Translate(gm::Vector3(0, 0.05f, 0)); }, true},
      {"the car's mesh set anew",
       [this] {
         std::vector<gm::Vector3> v = car->meshes[0].mesh->vertices();
         for (gm::Vector3& p : v) p.y += 0.1f;
         car->meshes[0].mesh->SetVertices(std::move(v));
       },
       true},
      {"the tool's radius", [this] { painter->polishingRadius *= 1.5f; }, false},
      {"the screen's size", [this] { engine->SetScreenSize(1080, 1600); }, true},
      {"a part of the car hidden", [this] { car->renderers.front()->SetEnabled(false); }, true},
  };
  const gm::Vector3 spot = Screen(gm::Vector3(-0.9f, 0.8f, 0.6f));
  HoldToolAt(spot);
  Frames(10);
  ASSERT_FALSE(Manager::CameraAnimating);
  const int64_t first = painter->SilhouetteRenders();
  EXPECT_GE(first, 1);
  Frames(20);  // polishing the car in place changes nothing the silhouette shows
  EXPECT_EQ(painter->SilhouetteRenders(), first);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t before = painter->SilhouetteRenders();
    std::vector<gm::Color32> image = painter->Silhouette().GetPixels32();
    c.change();
    HoldToolAt(spot);
    Frames(5);
    EXPECT_EQ(painter->SilhouetteRenders(), before + 1);
    if (c.redrawnDifferently) {
      EXPECT_NE(painter->Silhouette().GetPixels32(), image) << "the new view is drawn";
    }
  }
}

TEST_F(PainterTest, BesideTheCarInTheLowerHalfTheToolStillFindsTheCar) {
  ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
  // Just under the car's lower edge: a ray there would miss.
  gm::Vector3 edge = Screen(gm::Vector3(-0.9f, 0.2f, 0.6f));
  gm::Vector3 below = edge - gm::Vector3(0, 60, 0);
  ASSERT_LT(below.y, engine->screenHeight() * 0.5f);
  gm::RaycastHit hit;
  ASSERT_FALSE(gm::Physics::Raycast(game->ScreenPointToRay(below), 10, tools.rayMask, hit));
  HoldToolAt(below);
  MeshContainer& m = car->meshes[0];
  Frames(30);
  int polished = 0;
  for (int v : Near(gm::Vector3(-0.9f, 0.25f, 0.6f), 0.3f))
    polished += car->ValidateValue(0, m.Offset(v)) ? 1 : 0;
  EXPECT_GT(polished, 5);
  // The tool went to the car's side, low down.
  EXPECT_NEAR(painter->Tool()->Position().x, -0.9f, 0.05f);
  EXPECT_LT(painter->Tool()->Position().y, 0.6f);
}

TEST_F(PainterTest, ReleasingSpinsTheRotorDownAndReturnsTheToolToRest) {
  Painter::ObjectContainer* polisher = painter->PolisherTool();
  ASSERT_NE(polisher, nullptr);
  ASSERT_NE(polisher->rotor(), nullptr);
  HoldToolAt(Screen(gm::Vector3(-0.9f, 0.8f, 0.6f)));
  Frames(60);
  EXPECT_GT(painter->RotorSpeed(), 1700.0f);
  EXPECT_GT(gm::Vectors::Distance(polisher->LocalPosition(), polisher->defaultPosition), 0.5f);
  Control::Report(false);
  float speed = painter->RotorSpeed();
  gm::Quaternion turn = polisher->rotor()->localRotation();
  for (int f = 0; f < 15; ++f) {
    Frames(1);
    EXPECT_LT(painter->RotorSpeed(), speed);
    EXPECT_GT(painter->RotorSpeed(), 0.0f);
    EXPECT_NE(polisher->rotor()->localRotation(), turn) << "the pad stopped at once on frame " << f;
    speed = painter->RotorSpeed();
    turn = polisher->rotor()->localRotation();
  }
  EXPECT_GT(speed, 50.0f);  // still turning a quarter of a second later
  Frames(165);
  EXPECT_LT(painter->RotorSpeed(), 1.0f);
  EXPECT_LT(gm::Vectors::Distance(polisher->LocalPosition(), polisher->defaultPosition), 1e-3f);
  EXPECT_LT(gm::Rotation::Angle(polisher->LocalRotation(), polisher->defaultRotation), 0.1f);
  EXPECT_FALSE(polisher->isPlaying());
  EXPECT_FALSE(polisher->particle()->isPlaying());
}

TEST_F(PainterTest, UpgradingPolishingGrowsThePadAndLowersItsRestPoseWithoutMovingIt) {
  Painter::ObjectContainer* polisher = painter->PolisherTool();
  const gm::Vector3 rest = polisher->defaultPosition;
  const gm::Vector3 at = polisher->LocalPosition();
  const float emitter = polisher->particle()->shapeRadius();
  const float modelZ = polisher->model()->localPosition().z;
  Manager::Coins().SetValue(100000);
  bool ok = false;
  Manager::Polishing().Upgrade(false, ok);
  ASSERT_TRUE(ok);
  const float f = Manager::Polishing().Factor();
  const float a = (f - 1) * 0.1930549f;
  EXPECT_GT(f, 1.0f);
  EXPECT_NEAR(polisher->defaultPosition.y, rest.y - a, 1e-6f);
  EXPECT_NEAR(polisher->defaultPosition.z, rest.z + 2 * a, 1e-6f);
  EXPECT_EQ(polisher->LocalPosition(), at);
  EXPECT_NEAR(polisher->particle()->shapeRadius(), emitter * f, 1e-6f);
  EXPECT_NEAR(polisher->model()->localPosition().z, modelZ - a, 1e-6f);
  EXPECT_NEAR(polisher->rotor()->localScale().x, f, 1e-6f);
  EXPECT_FLOAT_EQ(painter->Radius(), painter->polishingRadius * f);
}

// Work on a hit straight away: the surface part of the frame, without the ray.
TEST_F(PainterTest, EachPaintedColourIsRecordedOnceAndTheNextCarStartsAfresh) {
  Manager::SetPhase(1);
  ASSERT_EQ(painter->Tool(), painter->AirbrushTool());
  gm::RaycastHit hit;
  hit.point = gm::Vector3(-0.9f, 0.8f, 0.6f);
  hit.normal = gm::Vector3(-1, 0, 0);
  const gm::Color first = config->Colors()[0].value;
  Manager::OnObjectLoad.Raise();
  EXPECT_TRUE(Painter::UsedColors().empty());
  painter->Work(*car, hit, 1 / 60.0f);
  painter->Work(*car, hit, 1 / 60.0f);
  Manager::SetColor(3);
  painter->Work(*car, hit, 1 / 60.0f);
  Manager::SetColor(0);
  painter->Work(*car, hit, 1 / 60.0f);
  EXPECT_EQ(Painter::UsedColors(), (std::vector<gm::Color>{first, config->Colors()[3].value}));
  // The airbrush took the colour too.
  EXPECT_EQ(painter->AirbrushTool()->sprite()->color(), first);
  Manager::BuyObject(kCar, true);
  EXPECT_TRUE(Painter::UsedColors().empty());
}

TEST_F(PainterTest, PaintingBlendsTowardsThePaintAndTheMaterialTowardsItsFinish) {
  Manager::SetPhase(1);
  Manager::SetColor(3);  // metallic 0.9, smoothness 0.8
  gm::RaycastHit hit;
  hit.point = gm::Vector3(-0.9f, 0.8f, 0.6f);
  hit.normal = gm::Vector3(-1, 0, 0);
  for (int f = 0; f < 60; ++f) painter->Work(*car, hit, 1 / 60.0f);
  const MeshContainer& m = car->meshes[0];
  for (int v : Near(hit.point, painter->Radius() * 0.9f)) {
    const gm::Color& c = m.colors[static_cast<size_t>(v)];
    EXPECT_NEAR(c.r, config->Colors()[3].value.r, 0.01f);
    EXPECT_GT(c.a, 0.9f);
  }
  const gm::Material& paint = *car->paintMaterial;
  float gloss = paint.GetFloat(ShaderProperties::Glossiness),
        metal = paint.GetFloat(ShaderProperties::Metallic);
  EXPECT_GT(gloss, 0.2f);
  EXPECT_LT(gloss, 0.8f);
  EXPECT_GT(metal, 0.3f);
  // A fixing pass that polishes leaves the finish as it is.
  Manager::FixDemanded();
  ASSERT_TRUE(Manager::Fixing);
  ASSERT_EQ(Manager::Phase(), 0);
  for (int f = 0; f < 30; ++f) painter->Work(*car, hit, 1 / 60.0f);
  EXPECT_EQ(paint.GetFloat(ShaderProperties::Glossiness), gloss);
  EXPECT_EQ(paint.GetFloat(ShaderProperties::Metallic), metal);
}

// A painter made while a colour other than the first is chosen sprays that colour from the start.
TEST_F(PainterTest, TheAirbrushStartsInTheChosenColour) {
  Manager::SetColor(2);
  Painter* later = Painter::Assemble(tools.polisher, tools.airbrush, game, tools.inputCamera, tools.rayMask);
  ASSERT_NE(later->AirbrushTool(), nullptr);
  ASSERT_NE(later->AirbrushTool()->sprite(), nullptr);
  EXPECT_EQ(later->AirbrushTool()->sprite()->color(), Manager::Color()->value);
  EXPECT_NE(Manager::Color()->value, gm::Color::White());
  ASSERT_NE(later->AirbrushTool()->particle(), nullptr);
  EXPECT_EQ(later->AirbrushTool()->particle()->startColor(), Manager::Color()->value);
}

// While quality control is open a held finger works nothing and the tool stays still; once it closes the
// same hold polishes.
TEST_F(PainterTest, UnderQualityControlAHeldFingerWorksNothing) {
  ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
  MeshContainer& m = car->meshes[0];
  const std::vector<gm::Vector3> before = m.vertices;
  Manager::QualityControl = true;
  HoldToolAt(Screen(gm::Vector3(-0.9f, 0.8f, 0.6f)));
  Frames(30);
  EXPECT_EQ(m.vertices, before);
  EXPECT_EQ(painter->RotorSpeed(), 0.0f);
  Manager::QualityControl = false;
  Frames(30);
  EXPECT_NE(m.vertices, before);
  EXPECT_GT(painter->RotorSpeed(), 0.0f);
}

TEST_F(PainterTest, QualityControlHidesBothTools) {
  ASSERT_TRUE(tools.polisher->activeSelf());
  Manager::OnQualityControl.Raise();
  EXPECT_FALSE(tools.polisher->activeSelf());
  EXPECT_FALSE(tools.airbrush->activeSelf());
  Manager::SetPhase(1);
  EXPECT_FALSE(tools.polisher->activeSelf());
  EXPECT_TRUE(tools.airbrush->activeSelf());
}

}  // namespace
}  // namespace Gearmend::test
