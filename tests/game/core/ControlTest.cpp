#include <gtest/gtest.h>

#include <vector>

#include "game/core/Control.h"
#include "game/core/Extensions.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace Gearmend {
namespace {

TEST(ControlTest, PressAndReleaseAlwaysRaiseAndRenewTheTime) {
  gm::Engine engine;
  std::vector<bool> seen;
  Control::OnInputChange.Subscribe([&](bool v) { seen.push_back(v); });
  Control::Report(false);  // a release without a press still reports
  engine.Run(30);
  Control::Report(true);
  EXPECT_TRUE(Control::Input);
  EXPECT_NEAR(Control::TimeSinceLastInput(), 0, 1e-6);
  engine.Run(30);
  Control::Report(true);  // pressing while held renews the time
  EXPECT_NEAR(Control::TimeSinceLastInput(), 0, 1e-6);
  engine.Run(6);
  EXPECT_NEAR(Control::TimeSinceLastInput(), 0.1, 1e-4);
  Control::ResetInput();
  EXPECT_FALSE(Control::Input);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false}));
}

TEST(ControlTest, ToolPositionLeadsTheFinger) {
  gm::Engine::Options o;
  o.width = 1000;
  o.height = 2000;
  gm::Engine engine(o);
  gm::Input::Get().PointerDown({500, 1000});
  engine.Step();
  // At the centre the tool sits an eighth of the screen height above it.
  EXPECT_EQ(Control::Position(), gm::Vector3(500, 1250, 0));
  gm::Input::Get().PointerMove({900, 200});
  engine.Step();
  EXPECT_EQ(Control::Position(), gm::Vector3(500 + 400 * 1.25f, 1000 - 800 * 1.25f + 250, 0));
  // The centre is taken once for the run.
  engine.SetScreenSize(10, 10);
  EXPECT_EQ(Control::ScreenCenter(), gm::Vector3(500, 1000, 0));
}

TEST(ExtensionsTest, EqualityIsStrictAndKilowattsRoundHalfToEven) {
  EXPECT_FALSE(Extensions::Vector3Equal({0, 0, 0}, {0.5f, 0, 0}, 0.5f));
  EXPECT_TRUE(Extensions::Vector3Equal({0, 0, 0}, {0.49f, 0, 0}, 0.5f));
  EXPECT_EQ(Extensions::ConvertToKW(100), 74);
  EXPECT_EQ(Extensions::ConvertToKW(0), 0);
  EXPECT_FLOAT_EQ(Extensions::KilowattFactor, 0.7354990243911743f);
  EXPECT_EQ(Extensions::ConvertToKW(34), 25);    // 25.007
  EXPECT_EQ(Extensions::ConvertToKW(150), 110);  // 110.32
}

}  // namespace
}  // namespace Gearmend
