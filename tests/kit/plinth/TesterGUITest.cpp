// The tester overlay: created only by a successful first remote result that switches it on, opened and
// closed by the corner stroke (origin bottom left, aliases accepted), its zones following the screen's
// size, the trace of the facade's events and the panel's actions; headless it draws nothing.
#include "kit/plinth/TesterGUI.h"

#include <gtest/gtest.h>

#include <mutex>

#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/Plinth.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/ImmediateGui.h"

namespace Tarnwick::test {
namespace {

using Corner = TesterGUI::ScreenCorner;

class TesterGUITest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    listener = gm::Console::AddListener([this](gm::LogLevel, const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
  }
  void TearDown() override {
    gm::Console::RemoveListener(listener);
    AdsFixture::TearDown();
  }
  // The facade up and the first remote result in.
  TesterGUI* Overlay(const RemoteConfigLink::Values& values = {{"TESTER_GUI_ON", "TRUE"}}) {
    StartAds();
    remote->Succeed(values);
    engine->Step();
    return TesterGUI::Instance();
  }
  // One stroke through points given as shares of the screen from the bottom left.
  void Stroke(std::initializer_list<gm::Vector2> shares, bool lift = true) {
    const float w = static_cast<float>(engine->screenWidth()), h = static_cast<float>(engine->screenHeight());
    bool first = true;
    for (gm::Vector2 s : shares) {
      gm::Vector2 p{s.x * w, s.y * h};
      if (first)
        gm::Input::Get().PointerDown(p);
      else
        gm::Input::Get().PointerMove(p);
      first = false;
      engine->Step();
    }
    if (lift) {
      gm::Input::Get().PointerUp(gm::Input::pointerPosition());
      engine->Step();
    }
  }
  size_t Count(const std::string& line) {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  // Share positions of the corners (origin bottom left) and the middle.
  static constexpr gm::Vector2 TL{0.05f, 0.95f}, TR{0.95f, 0.95f}, BL{0.05f, 0.05f}, BR{0.95f, 0.05f},
      Mid{0.5f, 0.5f};

  int listener = 0;
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST_F(TesterGUITest, TheSequenceTextIsFoldedAndCheckedAsTheSystemSays) {
  struct Case {
    const char* text;
    std::vector<std::string> codes;
    const char* error;
  } cases[] = {{"ul;dl;dr", {"TL", "BL", "BR"}, ""},
               {"TL;TR;BL;BR;", {"TL", "TR", "BL", "BR"}, ""},
               {"Ur;uR", {"TR", "TR"}, ""},
               {"TL;XX;BR", {}, TesterGUI::InvalidSequence},
               {"TLTR", {}, TesterGUI::InvalidSequence},
               {"", {}, TesterGUI::EmptySequence},
               {"nothing", {}, TesterGUI::EmptySequence}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(TesterGUI::ParseSequence(c.text, &error), c.codes) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(TesterGUITest, OnlyASuccessfulFirstResultWithTheSwitchExactlyOnCreatesIt) {
  struct Case {
    const char* name;
    bool firstFails;
    const char* value;
    bool created;
    bool localOn = false;  // the local configuration switches it on as well
  } cases[] = {{"on", false, "TRUE", true},
               {"lower case", false, "true", false},
               {"absent", false, nullptr, false},
               {"on after a failed first result", true, "TRUE", false},
               {"a failed first result with the local switch on", true, nullptr, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.localOn)
      WriteConfiguration(
          {{"IronSource_id", "test-app-key"}, {"appId", "com.example.game"}, {"TESTER_GUI_ON", "TRUE"}});
    StartAds();
    EXPECT_EQ(TesterGUI::Instance(), nullptr);
    if (c.firstFails) remote->Fail();
    RemoteConfigLink::Values values = {{"OTHER", "1"}};
    if (c.value) values["TESTER_GUI_ON"] = c.value;
    remote->Succeed(values);
    engine->Step();
    TesterGUI* t = TesterGUI::Instance();
    EXPECT_EQ(t != nullptr, c.created);
    if (t) {
      EXPECT_EQ(t->sceneObject().Name(), "TesterGUI");
      EXPECT_EQ(t->transform().parent(), &Plinth::Instance()->transform());
      EXPECT_TRUE(t->Hidden());
    }
  }
}

TEST_F(TesterGUITest, TheCornerStrokeOpensAndClosesThePanel) {
  TesterGUI* t = Overlay();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sequenceArray(), std::vector<std::string>({"TL", "TR", "BL", "BR", "TL"}));
  // The corners by their bottom-left origin: y grows upwards.
  EXPECT_EQ(t->CornerAt({10, 1900}), Corner::TopLeft);
  EXPECT_EQ(t->CornerAt({10, 10}), Corner::BottomLeft);
  EXPECT_EQ(t->CornerAt({1070, 1900}), Corner::TopRight);
  EXPECT_EQ(t->CornerAt({1070, 10}), Corner::BottomRight);
  EXPECT_EQ(t->CornerAt({216, 1536}), Corner::TopLeft);  // the zone's inner limit counts
  EXPECT_EQ(t->CornerAt({217, 1536}), Corner::None);

  // A wrong order opens nothing; lifting the finger starts over.
  Stroke({Mid, TL, TR, BR, BL, TL});
  EXPECT_TRUE(t->Hidden());
  Stroke({TL, TR, BL});
  Stroke({BR, TL});
  EXPECT_TRUE(t->Hidden());
  // Extra corners first, and several moves inside one corner, still open it.
  Stroke({Mid, BR, BR, TL, TL, TR, {0.9f, 0.9f}, BL, BR, {0.97f, 0.02f}, TL}, false);
  EXPECT_FALSE(t->Hidden());
  EXPECT_TRUE(t->inputSequence().empty());  // a match resets the tracking
  // Going on in the same stroke: the same sequence again closes it.
  Stroke({Mid, TL, TR, BL, BR, TL});
  EXPECT_TRUE(t->Hidden());
  // Leaving a corner for the middle lets it be entered again.
  Stroke({TL, Mid, TL});
  EXPECT_EQ(t->inputSequence(), std::vector<std::string>({"TL", "TL"}));

  // The exit button and switching the overlay off close it too.
  Stroke({TL, TR, BL, BR, TL});
  ASSERT_FALSE(t->Hidden());
  EXPECT_TRUE(t->Press("Exit Tester Mode"));
  EXPECT_TRUE(t->Hidden());
  Stroke({TL, TR, BL, BR, TL});
  ASSERT_FALSE(t->Hidden());
  t->EnableGUI = false;
  engine->Step();
  EXPECT_TRUE(t->Hidden());
  Stroke({TL, TR, BL, BR, TL});
  EXPECT_TRUE(t->Hidden());  // switched off, it does not react
}

TEST_F(TesterGUITest, AnAliasSequenceOpensItAndAnInvalidOneNever) {
  struct Case {
    const char* sequence;
    std::initializer_list<gm::Vector2> stroke;
    bool opens;
    const char* error;
  } cases[] = {{"ul;dl;dr", {TL, BL, BR}, true, nullptr},
               {"TL;XX;BR", {TL, BR}, false, TesterGUI::InvalidSequence},
               {"", {TL}, false, TesterGUI::EmptySequence}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    TearDown();
    SetUp();
    gm::SceneObject* o = gm::SceneObject::Create("TesterGUI");
    TesterGUI* t = o->AddComponent<TesterGUI>();
    t->Sequence = c.sequence;
    engine->Step();
    Stroke(c.stroke);
    EXPECT_EQ(!t->Hidden(), c.opens);
    EXPECT_EQ(Count(c.error ? c.error : TesterGUI::EmptySequence), c.error ? 1u : 0u);
  }
}

TEST_F(TesterGUITest, TheZonesFollowEverySizeChangeTwoFramesLater) {
  TesterGUI* t = Overlay();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->vBottomRight(), gm::Vector2(0.8f * 1080, 0.2f * 1920));
  struct Case {
    int w, h;
  } cases[] = {{1920, 1080},  // turned
               {1600, 1080},  // resized, still landscape
               {1080, 1920}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const gm::Vector2 before = t->vBottomRight();
    engine->SetScreenSize(c.w, c.h);
    engine->Step();
    EXPECT_EQ(t->vBottomRight(), before);  // not yet
    engine->Run(3);
    EXPECT_EQ(t->vBottomRight(), gm::Vector2(0.8f * c.w, 0.2f * c.h));
    EXPECT_EQ(t->vTopLeft(), gm::Vector2(0.2f * c.w, 0.8f * c.h));
  }
  // The stroke works on the new zones.
  engine->SetScreenSize(700, 700);
  engine->Run(4);
  Stroke({TL, TR, BL, BR, TL});
  EXPECT_FALSE(t->Hidden());
}

TEST_F(TesterGUITest, OpenedItTracesTheFacadeEventsAndItsButtonsAct) {
  TesterGUI* t = Overlay();
  ASSERT_NE(t, nullptr);
  Plinth::VideoSuccessEvent.Raise();
  EXPECT_EQ(Count("TestPlinth :: VideoSuccessEvent"), 0u);  // not before the first opening
  Stroke({TL, TR, BL, BR, TL});
  Stroke({TL, TR, BL, BR, TL});
  Stroke({TL, TR, BL, BR, TL});
  ASSERT_FALSE(t->Hidden());
  EXPECT_TRUE(t->traceSubscribed());
  Plinth::VideoSuccessEvent.Raise();
  Plinth::InterstitialFailEvent.Raise();
  Plinth::LoginInGCFailEvent.Raise();
  EXPECT_EQ(Count("TestPlinth :: VideoSuccessEvent"), 1u);  // subscribed once though opened twice
  EXPECT_EQ(Count("TestPlinth :: InterstitialFailEvent"), 1u);
  EXPECT_EQ(Count("TestPlinth :: LoginInGCFailEvent event"), 1u);
  // Headless the panel draws nothing.
  engine->Step();
  EXPECT_EQ(gm::ImmediateGui::Get().buttonsDrawn(), 0);

  // Without an analytics service the test event goes nowhere, and nothing breaks.
  EXPECT_TRUE(t->Press("Firebase Log Event"));
  const int fetches = remote->fetches;
  EXPECT_TRUE(t->Press("Firebase Fetch RemoteConfig"));
  EXPECT_EQ(remote->fetches, fetches + 1);
  EXPECT_TRUE(t->Press("IronSource integration test"));
  EXPECT_EQ(Count("MediationSdk :: integration :: started - VERIFIED"), 1u);
  EXPECT_TRUE(t->Press("CRASH TEST"));
  EXPECT_TRUE(t->Press("Show Banner"));
  Seconds(1);
  EXPECT_GE(Count("TestPlinth :: BannerDisplayEvent"), 1u);
  EXPECT_FALSE(t->Press("No Such Button"));
  EXPECT_FALSE(t->Hidden());
}

TEST_F(TesterGUITest, ASecondOverlayRemovesItself) {
  TesterGUI* t = Overlay();
  ASSERT_NE(t, nullptr);
  gm::SceneObject* second = gm::SceneObject::Create("TesterGUI2");
  second->AddComponent<TesterGUI>();
  engine->Run(2);
  EXPECT_EQ(gm::SceneObject::Find("TesterGUI2"), nullptr);
  EXPECT_EQ(TesterGUI::Instance(), t);
}

}  // namespace
}  // namespace Tarnwick::test
