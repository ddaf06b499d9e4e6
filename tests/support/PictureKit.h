#pragma once
// The picture tests of the screens: a 1080x1920 engine with a GPU on a fresh data folder, pictures left under
// test-output/screens for a reviewer, and the colour a picture shows at a named element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/UiEvents.h"
#include "support/DataFolder.h"
#include "support/TestOutput.h"

namespace Gearmend::test {

class PictureFixture : public ::testing::Test {
 protected:
  // Call from SetUp once the game's modules are registered.
  void StartEngine(const std::string& folder) {
    gm::Engine::Options options;
    options.width = 1080;
    options.height = 1920;
    engine = std::make_unique<gm::Engine>(options);
    ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
    data = std::make_unique<gm::testing::DataFolder>(folder);
  }
  void TearDown() override {
    engine.reset();
    data.reset();
  }
  // The screen as it is now, also saved under that name.
  std::shared_ptr<gm::Texture2D> Picture(const std::string& name) {
    auto shot = gm::Renderer::Get().CaptureScreen();
    EXPECT_TRUE(shot);
    if (shot) {
      EXPECT_TRUE(shot->SaveToPNG((gm::testing::TestOutputDir("screens") / name).string()));
    }
    return shot;
  }
  // The picture's colour at the centre of a named element, moved by (dx, dy) pixels.
  gm::Color32 At(const gm::Texture2D& picture, const std::string& element, float dx = 0, float dy = 0) {
    gm::Vector2 c;
    EXPECT_TRUE(gm::UiEvents::CenterOf(element, c)) << element;
    return picture.GetPixel32(static_cast<int>(c.x + dx), static_cast<int>(c.y + dy));
  }
  // Near the look's colour (0..255 per channel).
  static bool Near(gm::Color32 c, gm::Color expected, int tolerance = 40) {
    auto close = [tolerance](int a, float b) { return std::abs(a - static_cast<int>(b * 255)) <= tolerance; };
    return close(c.r, expected.r) && close(c.g, expected.g) && close(c.b, expected.b);
  }

  std::unique_ptr<gm::Engine> engine;
  std::unique_ptr<gm::testing::DataFolder> data;
};

}  // namespace Gearmend::test
