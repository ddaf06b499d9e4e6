#include <gtest/gtest.h>

#include "kit/halvix/assets/AssetsFixture.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"

namespace Halvix::CrossPromo {
namespace {

class CapturingSource : public IWaterfallsSource {
 public:
  static inline ControllerLookup lookup;
  void Initialize(ControllerLookup getAdController) override { lookup = std::move(getAdController); }
  void Deinitialize() override {}
};

// The queues against the real assets service and the loopback asset server.
class MediaPrefetchTest : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    TypeBuilder<CapturingSource>("Tests.CapturingSource").Implements<IWaterfallsSource>();
    auto config = std::make_shared<CrossPromoConfigNode>();
    config->waterfallsSource = "Tests.CapturingSource";
    crossPromo_.SetConfigForTests(config);
    crossPromo_.DownloadManager().SetServiceLookup(
        [this] { return std::shared_ptr<Assets::IAssetsService>(service_.get(), [](auto*) {}); });
    crossPromo_.Initialize();
  }
  WaterfallEntry Entry(const std::string& id, const std::string& path) {
    WaterfallEntry e;
    e.internalId = id;
    e.targetPlacement = "default";
    e.contentAssetsUrl["video"] = server_.Url(path);
    return e;
  }
  CrossPromoService crossPromo_;
};

TEST_F(MediaPrefetchTest, AdIsHandedOutOnlyOnceItsMediaIsInTheCache) {
  server_.Put("a.mp4", std::string(64 * 1024, 'a'), "video/mp4");
  server_.Put("b.mp4", std::string(1024, 'b'), "video/mp4");
  CapturingSource::lookup(AdUnit::EmbeddedSquare)
      ->SetWaterfallsData({Entry("a", "/slow/a.mp4"), Entry("b", "/status/503/b.mp4")});
  EXPECT_FALSE(crossPromo_.IsAdAvailable(AdUnit::EmbeddedSquare));
  auto* square = crossPromo_.GetController(AdUnit::EmbeddedSquare);
  EXPECT_EQ(square->GetNextReadyQueueElement("default", false, true), nullptr);
  ASSERT_TRUE(Pump([&] { return crossPromo_.IsAdAvailable(AdUnit::EmbeddedSquare); }));
  auto ad = square->GetNextReadyQueueElement("default", false, true);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->internalIdentifier, "a");
  EXPECT_EQ(Slurp(ad->LocalContentAssetUrl()), std::string(64 * 1024, 'a'));
  EXPECT_EQ(std::filesystem::path(ad->LocalContentAssetUrl()).extension(), ".mp4");
  // The failed one never becomes ready and is not fetched again.
  ASSERT_TRUE(Pump([&] { return crossPromo_.DownloadManager().ActiveDownloads() == 0; }));
  square->AdvanceQueue("default");
  EXPECT_EQ(square->GetNextReadyQueueElement("default", false, true)->internalIdentifier, "a");
  EXPECT_EQ(server_.Hits("/status/503/b.mp4"), 1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error,
                                "[CP] Could not download asset " + server_.Url("/status/503/b.mp4")));
  auto report = service_->Report();
  ASSERT_EQ(report["cached"].size(), 1u);
  EXPECT_EQ(report["cached"][0]["mime"], "video/mp4");
  EXPECT_EQ(report["requests"].size(), 2u);
}

}  // namespace
}  // namespace Halvix::CrossPromo
