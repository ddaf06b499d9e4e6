// Clips decoded with the system's media libraries; every clip is written by the test itself.
#include "platform/render/VideoDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoPlayer.h"
#include "support/TestClip.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

// Six red frames, then six blue ones, at 10 frames a second.
constexpr testing::Yuv kRed{82, 90, 240}, kBlue{41, 240, 110};
// Given to the clip writer as the colour of frame i, counted from 0, so frame 6 at 0.6 s is the
// first blue one.
testing::Yuv RedThenBlue(int i) {
  return i < 6 ? kRed : kBlue;
}
// The limits are loose because the colours pass through YUV and back and do not return exactly.
bool Reddish(Color32 c) {
  return c.r > 180 && c.g < 80 && c.b < 80;
}
bool Bluish(Color32 c) {
  return c.b > 180 && c.r < 80 && c.g < 80;
}

// Gives each test a fresh clip of 12 frames at 10 a second, 1.2 s long, in a directory that is
// removed afterwards.
class VideoDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("gm-clip-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    clip_ = (dir_ / "clip.mp4").string();
    ASSERT_TRUE(testing::WriteTestClip(clip_, 12, 10, 32, 32, RedThenBlue));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::shared_ptr<Texture2D> ReadBack(const std::shared_ptr<RenderTexture>& rt) {
    auto img = std::make_shared<Texture2D>(rt->width(), rt->height());
    // ReadPixels takes its pixels from the active render texture, so it must be set first. It is
    // reset afterwards so that the target does not stay active for later code.
    RenderTexture::active = rt;
    EXPECT_TRUE(img->ReadPixels(0, 0, rt->width(), rt->height(), 0, 0));
    RenderTexture::active.reset();
    return img;
  }

  fs::path dir_;
  std::string clip_;
};

TEST_F(VideoDecoderTest, DecodesEveryFrameInOrderWithItsTimeAndRewinds) {
  VideoDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open(clip_, error)) << error;
  EXPECT_EQ(decoder.width(), 32);
  EXPECT_EQ(decoder.height(), 32);
  // The tolerance is just over one frame, so a duration counted to the start of the last frame,
  // 1.1 s, passes too.
  EXPECT_NEAR(decoder.duration(), 1.2, 0.11);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Color32> pixels;
    double t = -1;
    int n = 0;
    while (decoder.Next(pixels, t)) {
      ASSERT_EQ(pixels.size(), 32u * 32u);
      EXPECT_NEAR(t, n * 0.1, 1e-6) << n;
      EXPECT_TRUE(n < 6 ? Reddish(pixels[16 * 32 + 16]) : Bluish(pixels[16 * 32 + 16])) << "frame " << n;
      ++n;
    }
    EXPECT_EQ(n, 12) << "pass " << pass;
    // Next returns false at the end and could do so on a failure as well, so the empty error is
    // what shows a normal end.
    EXPECT_TRUE(decoder.error().empty()) << decoder.error();
    // The second pass expects frame 0 at time 0 again, so rewinding must reset the times as well
    // as the picture.
    ASSERT_TRUE(decoder.Rewind());
  }
}

TEST_F(VideoDecoderTest, DamagedOrForeignFilesAreErrorsNotCrashes) {
  std::ifstream in(clip_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"empty.mp4", ""},
               {"text.mp4", "this is not a video at all"},
               {"half.mp4", bytes.substr(0, bytes.size() / 2)},
               {"noise.mp4", std::string(4096, '\x5a')}};
  for (auto& c : cases) {
    fs::path p = dir_ / c.name;
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // Open reads it.
    std::ofstream(p, std::ios::binary) << c.content;
    VideoDecoder decoder;
    std::string error;
    // Refusing the file and opening it are both accepted, but a refusal must come with a message.
    if (!decoder.Open(p.string(), error)) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    // Opened after all: whatever decodes ends without a crash.
    std::vector<Color32> pixels;
    double t;
    // The cap of 100, far above the clip's 12 frames, keeps a decoder that never reports an end
    // from hanging the test.
    for (int i = 0; i < 100 && decoder.Next(pixels, t); ++i) {
    }
  }
  VideoDecoder missing;
  std::string error;
  EXPECT_FALSE(missing.Open((dir_ / "absent.mp4").string(), error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(VideoDecoderTest, ThePlayerShowsTheClipsFramesAtTheirTimesAndLoops) {
  Engine engine;
  GM_REQUIRE_GL();
  auto* vp = SceneObject::Create("video")->AddComponent<VideoPlayer>();
  auto rt = std::make_shared<RenderTexture>(16, 16, 0);
  vp->SetTargetTexture(rt);
  int ends = 0, errors = 0;
  vp->loopPointReached.Subscribe([&](VideoPlayer*) { ++ends; });
  vp->errorReceived.Subscribe([&](VideoPlayer*, const std::string&) { ++errors; });
  vp->SetUrl("file://" + clip_);
  vp->SetLooping(true);
  vp->Play();
  engine.Run(3);
  ASSERT_TRUE(vp->isPlaying());
  EXPECT_NEAR(vp->length(), 1.2, 0.11);
  EXPECT_TRUE(Reddish(ReadBack(rt)->GetPixel32(8, 8)));
  // 3 + 48 engine frames make 0.85 s, so the engine advances 1/60 s a frame.
  engine.Run(48);  // 0.85 s in: the blue half
  EXPECT_TRUE(Bluish(ReadBack(rt)->GetPixel32(8, 8)));
  EXPECT_EQ(ends, 0);
  // 81 frames are 1.35 s, which is 0.15 s into the second round and so red again. By then the 12
  // frames of the first round and at least one more have been decoded.
  engine.Run(30);  // past the end: it loops to the red start
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(Reddish(ReadBack(rt)->GetPixel32(8, 8)));
  EXPECT_GE(vp->decodedFrames(), 13);
  // Not looping: it stops at the end.
  vp->SetLooping(false);
  // 161 frames are about 2.68 s, past the second end at 2.4 s, so the end is reported once more
  // and playback stops.
  engine.Run(80);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_EQ(errors, 0);
  // A local file that is no clip is an error.
  std::ofstream(dir_ / "bad.mp4") << "garbage";
  vp->SetUrl((dir_ / "bad.mp4").string());
  vp->Play();
  engine.Run(2);
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(vp->isPrepared());
}

}  // namespace
}  // namespace gm
