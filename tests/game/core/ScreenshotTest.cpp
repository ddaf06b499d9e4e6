#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/core/CameraContainer.h"
#include "game/core/Dimmer.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/RepairableObject.h"
#include "game/core/Screenshot.h"
#include "platform/core/Console.h"
#include "platform/files/FileWriter.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/Texture2D.h"

namespace Gearmend::test {
namespace {

// Appends to a file on every frame update while it exists, as a slow writer would.
class Grower : public gm::Component {
 public:
  std::filesystem::path path;
  int remaining = 0;  // negative: for ever

 protected:
  void OnUpdate() override {
    std::error_code ec;
    if (remaining == 0 || !std::filesystem::exists(path, ec)) return;
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100, 'x');
    if (remaining > 0) --remaining;
  }
};

class ScreenshotTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GM_REQUIRE_GL();
    gm::PreferenceStore::Instance().SetInt("object_id", 2);  // charlie
    manager = StartManager();
    ASSERT_NE(manager, nullptr);
    // Give the test car a red body at its origin, so the picture has something to show.
    RepairableObject* car = Manager::RepairableObject();
    ASSERT_NE(car, nullptr);
    car->body->sceneObject().AddComponent<gm::MeshFilter>()->SetMesh(
        gm::testing::MakeSphere(1.2f, 12, 16, gm::Color(0.9f, 0.1f, 0.1f)));
    car->body->sceneObject().GetComponent<gm::MeshRenderer>()->SetMaterials(
        {std::make_shared<gm::Material>()});
    Manager::OnGameComplete.Subscribe([this](float, int) { ++completed; });
    errors = gm::Console::AddListener([this](gm::LogLevel level, const std::string& line) {
      if (level == gm::LogLevel::Error && line.rfind("Screenshot:", 0) == 0) lines.push_back(line);
    });
    picture = Manager::ObjectData()->IconPath();
  }
  void TearDown() override {
    gm::Console::RemoveListener(errors);
    GameFixture::TearDown();
  }
  // Frames until the car was priced, at most limit; the number run.
  int RunUntilComplete(int limit) {
    int n = 0;
    while (completed == 0 && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static constexpr int kBound = static_cast<int>(Screenshot::FileWaitSeconds * 60) + 3;

  Manager* manager = nullptr;
  int completed = 0;
  int errors = 0;
  std::vector<std::string> lines;
  std::filesystem::path picture;
};

TEST_F(ScreenshotTest, TheFinishedCarReplacesAnOlderPicture) {
  std::ofstream(picture, std::ios::binary) << "an older picture, not even a PNG";
  Manager::SetPhase(4);
  EXPECT_EQ(RunUntilComplete(10), 2);  // written at the end of the first frame, seen unchanged on the next
  EXPECT_EQ(completed, 1);

  auto image = gm::Texture2D::FromPNGFile(picture.string());
  ASSERT_TRUE(image) << "no PNG at " << picture;
  EXPECT_EQ(image->width(), 256);
  EXPECT_EQ(image->height(), 256);
  // The red body fills the middle of the picture; the corners are left clear.
  gm::Color middle = image->GetPixel(128, 128);
  EXPECT_GT(middle.a, 0.99f);
  EXPECT_GT(middle.r, 2 * middle.g);
  EXPECT_EQ(image->GetPixel32(2, 2).a, 0);
  // The shop's picture is the new file, and the preview camera is back on the rig.
  EXPECT_TRUE(Manager::ObjectData()->CompletedIcon());
  EXPECT_EQ(Manager::Camera()->previewTransform->parent(), Manager::Camera()->transform.Get());
  EXPECT_TRUE(lines.empty()) << lines.front();
}

// After the dynamometer the screen is still covered when the picture is taken; the cover is the main
// view's, and the picture comes out as it does on a clear screen.
TEST_F(ScreenshotTest, TheScreenCoverStaysOutOfThePicture) {
  auto take = [&] {
    completed = 0;
    Manager::SetPhase(4);
    RunUntilComplete(10);
    EXPECT_EQ(completed, 1);
    return gm::Texture2D::FromPNGFile(picture.string());
  };
  manager->dimmer->Show(Manager::Camera()->Near(), {});
  Frames(60);
  ASSERT_TRUE(manager->dimmer->IsActive());
  auto covered = take();
  manager->dimmer->Hide();
  Frames(60);
  ASSERT_FALSE(manager->dimmer->IsActive());
  auto clear = take();
  ASSERT_TRUE(covered && clear);
  int differing = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      gm::Color32 a = covered->GetPixel32(x, y), b = clear->GetPixel32(x, y);
      differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(clear->GetPixel(128, 128).r, 0.3f);
}

TEST_F(ScreenshotTest, TheCallbackWaitsUntilTheFileStopsGrowing) {
  auto* grower = gm::SceneObject::Create("grower")->AddComponent<Grower>();
  grower->path = picture;
  grower->remaining = 5;
  Manager::SetPhase(4);
  Frames(1);  // the picture is written at the end of this frame
  for (int i = 0; i < 5; ++i) {
    Frames(1);  // each frame it grew again
    EXPECT_EQ(completed, 0) << "called back while the file was still growing, frame " << i;
  }
  EXPECT_EQ(RunUntilComplete(3), 1);  // the first frame it kept its length
  EXPECT_TRUE(lines.empty());

  // A file that never settles is given up on after the bounded wait, and the car can still be sold.
  Manager::BuyObject(2, true);
  completed = 0;
  grower->remaining = -1;
  Manager::SetPhase(4);
  int frames = RunUntilComplete(kBound + 10);
  EXPECT_EQ(completed, 1);
  EXPECT_GE(frames, kBound - 5);
  EXPECT_LE(frames, kBound);
  EXPECT_TRUE(Logged("did not settle"));
}

TEST_F(ScreenshotTest, AFailedDeleteOrWriteStillCallsBack) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    const char* logged;
  };
  std::vector<Case> cases = {
      {"full disk",
       [](const std::filesystem::path&) {
         gm::FileWriter::SetOpenerForTests([](const std::filesystem::path&) { return -ENOSPC; });
       },
       "cannot write"},
      {"folder in the way",
       [](const std::filesystem::path& p) {
         std::filesystem::create_directories(p / "inside");
         gm::FileWriter::SetOpenerForTests(nullptr);
       },
       "cannot delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    completed = 0;
    c.arrange(picture);
    Manager::SetPhase(4);
    EXPECT_LE(RunUntilComplete(kBound), kBound);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_EQ(Manager::Camera()->previewTransform->parent(), Manager::Camera()->transform.Get());
    Manager::BuyObject(2, true);
  }
  gm::FileWriter::SetOpenerForTests(nullptr);
}

TEST_F(ScreenshotTest, ASecondTakeRestartsWithItsOwnCallback) {
  int first = 0, second = 0;
  Screenshot::Take([&] { ++first; });
  Frames(1);
  Screenshot::Take([&] { ++second; });
  Frames(5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace Gearmend::test
