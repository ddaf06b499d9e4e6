/*
 * Checks how interface elements shift while a banner is up, for one component that follows the
 * banner alone and one that also needs a listed game phase and can wait before moving. The tests
 * report the banner as shown or hidden by direct calls, then compare anchored positions in canvas
 * units with the starting position.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PanelKit.h"
#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/screens/Banner.h"
#include "game/screens/ChangePositionOnBannerShown.h"
#include "game/screens/ChangePositionOnPhaseChange.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend::test {
namespace {

class ChangePositionTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // A failed assertion leaves SetUp here, before the canvas exists.
    ASSERT_NE(StartManager(), nullptr);
    canvas = MakeCanvas();
  }
  static gm::Vector2 Anchored(BaseChangePosition* c) { return c->rectTransform()->anchoredPosition(); }
  gm::Canvas* canvas = nullptr;
};

TEST_F(ChangePositionTest, TheBannerMovesTheElementUpATenthOfTheScreen) {
  // Half the reference resolution: a tenth of the screen is 96 pixels, 192 canvas units.
  engine->SetScreenSize(540, 960);
  std::vector<gm::Vector2> raised;
  auto* up = MakeElement<ChangePositionOnBannerShown>(canvas->transform(), "up");
  auto* fixed = MakeElement<ChangePositionOnBannerShown>(canvas->transform(), "fixed",
                                                         [](ChangePositionOnBannerShown& c) {
                                                           // With the tenth-of-screen move off, the offset is
                                                           // applied as given: (0, -300) becomes (30, -260).
                                                           c.moveTenPercentUp = false;
                                                           c.offset = {30, 40};
                                                         });
  // The event carries the offset from the base position, not the resulting position, so hiding
  // raises (0, 0).
  up->PositionChanged.Subscribe([&](gm::Vector2 v) { raised.push_back(v); });
  std::vector<bool> told;  // the banner's state as the event tells it
  ADs::Banner::BannerActivationChanged.Subscribe([&](bool on) { told.push_back(on); });
  const gm::Vector2 base(0, -300);
  EXPECT_EQ(Anchored(up), base);

  ADs::Banner::BannerShowed();
  EXPECT_NEAR(Anchored(up).y, -300 + 192, 1e-3f);
  EXPECT_EQ(Anchored(up).x, 0);
  EXPECT_EQ(Anchored(fixed), base + gm::Vector2(30, 40));
  // The element really sits a tenth of the screen higher.
  gm::Canvas::ForceUpdateCanvases();
  // Screen centres are in pixels, so the difference checked below is 96 and not the 192 canvas
  // units of the anchored position.
  float before = up->rectTransform()->ScreenCenter().y;
  ADs::Banner::Hide();
  gm::Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(before - up->rectTransform()->ScreenCenter().y, 96, 0.5f);
  EXPECT_EQ(Anchored(up), base);
  EXPECT_EQ(Anchored(fixed), base);
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_NEAR(raised[0].y, 192, 1e-3f);
  EXPECT_EQ(raised[1], gm::Vector2(0, 0));
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ChangePositionTest, InTheListedPhasesTheBannerMovesItAfterTheDelay) {
  auto make = [&](float delay) {
    return MakeElement<ChangePositionOnPhaseChange>(canvas->transform(), "phase",
                                                    [=](ChangePositionOnPhaseChange& c) {
                                                      c.delay = delay;
                                                      c.phases = {1};
                                                    });
  };
  auto* now = make(0);
  auto* later = make(0.5f);
  const float base = -300, raised = -300 + 192;
  ADs::Banner::BannerShowed();  // phase 0 is not listed
  EXPECT_EQ(Anchored(now).y, base);
  // Without a delay the move happens inside this call, before any frame runs.
  Manager::SetPhase(1);
  EXPECT_EQ(Anchored(now).y, raised);
  EXPECT_EQ(Anchored(later).y, base);
  // 29 frames are about 0.48 s, just short of the 0.5 s delay; the two after them bring it to
  // about 0.52 s.
  Frames(29);
  EXPECT_EQ(Anchored(later).y, base);
  Frames(2);
  EXPECT_EQ(Anchored(later).y, raised);
  // Without a banner no offset applies, in any phase.
  ADs::Banner::Hide();
  // No frame runs between the hide and these checks: the delay holds back the move up, not the
  // return.
  EXPECT_EQ(Anchored(now).y, base);
  EXPECT_EQ(Anchored(later).y, base);
  Manager::SetPhase(1);
  // About 0.67 s, long enough for a delayed move to have shown.
  Frames(40);
  EXPECT_EQ(Anchored(later).y, base);
}

}  // namespace
}  // namespace Gearmend::test
