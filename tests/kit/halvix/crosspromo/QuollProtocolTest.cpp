#include "kit/halvix/crosspromo/QuollProtocol.h"

#include <gtest/gtest.h>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/crosspromo/QuollConfigNode.h"
#include "kit/halvix/crosspromo/QuollTypes.h"

namespace Halvix::CrossPromo {
namespace {

TEST(QuollProtocolTest, ParserKeepsElementsNamingAGameAndReadsOnlyTextFields) {
  int skipped = -1;
  std::string error;
  auto answer = QuollProtocol::ParseQueueResponse(
      R"({"app": "g", "ad_units": {"video": [1, null, {"app_id": 7}, {"app_name": "no id"},
          {"app_id": "a", "app_name": 5, "click_url": "c", "assets": {"video": "v", "html": 3}}],
          "banner": {"not": "a list"}, "unknown": []}})",
      &error, &skipped);
  ASSERT_TRUE(answer) << error;
  EXPECT_EQ(skipped, 4);
  EXPECT_TRUE(answer->hasAdUnits);
  EXPECT_EQ(answer->adUnits.count("banner"), 0u);
  EXPECT_EQ(answer->adUnits.count("unknown"), 0u);
  ASSERT_EQ(answer->adUnits["video"].size(), 1u);
  const auto& e = answer->adUnits["video"][0];
  EXPECT_EQ(e.appId, "a");
  EXPECT_EQ(e.appName, "");
  EXPECT_EQ(e.clickUrl, "c");
  EXPECT_EQ(e.assets, (std::map<std::string, std::string>{{"video", "v"}}));

  for (const char* bad : {"", "[]", "\"text\"", "{\"app\":", "null"}) {
    error.clear();
    EXPECT_FALSE(QuollProtocol::ParseQueueResponse(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  auto noUnits = QuollProtocol::ParseQueueResponse(R"({"app": "g", "ad_units": []})");
  ASSERT_TRUE(noUnits);
  EXPECT_FALSE(noUnits->hasAdUnits);
}

TEST(QuollProtocolTest, BannerCreativeFollowsTheSupportedWidth) {
  QuollProtocol::Element e;
  e.appId = "b";
  e.assets = {{"standard", "s.png"}, {"ipad", "l.png"}, {"html", "ignored.html"}, {"video", "ignored.mp4"}};
  for (auto [width, creative] : {std::pair{320, "s.png"}, std::pair{700, "s.png"}, std::pair{701, "l.png"}}) {
    auto entries = QuollProtocol::ToEntries(AdUnit::Banner, {e}, "host.html", width);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].contentAssetsUrl.at("video"), creative) << width;
    EXPECT_EQ(entries[0].creationId, creative);
    EXPECT_EQ(entries[0].hostAssetUrl, "host.html");
  }
  // A square has no host page; an interstitial without an "html" creative has none either.
  e.assets = {{"video", "v.mp4"}};
  EXPECT_EQ(QuollProtocol::ToEntries(AdUnit::EmbeddedSquare, {e}, "host.html", 320)[0].hostAssetUrl, "");
  EXPECT_EQ(QuollProtocol::ToEntries(AdUnit::Interstitial, {e}, "host.html", 320)[0].hostAssetUrl, "");
  EXPECT_EQ(QuollProtocol::ToEntries(AdUnit::Rewarded, {}, "host.html", 320).size(), 0u);
}

TEST(QuollProtocolTest, MaskingHidesEveryCopyOfTheIdentifierOnly) {
  const std::string id = "8c4f2a9e-1d3b-4e5f-9a7c-2b6d8e0f1a3c";
  EXPECT_EQ(QuollProtocol::MaskIdentifier("{\"idfa\":\"" + id + "\",\"echo\":\"" + id + "\"}", id),
            "{\"idfa\":\"<advertising id>\",\"echo\":\"<advertising id>\"}");
  EXPECT_EQ(QuollProtocol::MaskIdentifier("nothing here", id), "nothing here");
  const std::string zero = QuollProtocol::DefaultIdfa;
  EXPECT_EQ(QuollProtocol::MaskIdentifier("{\"idfa\":\"" + zero + "\"}", zero),
            "{\"idfa\":\"" + zero + "\"}");
}

TEST(QuollProtocolTest, ConfigurationReadFromTheKitsDocumentAndUpgraded) {
  QuollTypes::Register();
  std::string error;
  auto tree = Json::GetPropertyTreeFromJson(
      R"({"CrossPromo": {"waterfallsSource": "x", "Quoll": {"serviceUrl": "http://quoll-dev.tarnwick.example/",
          "queryForBanners": false}}})",
      &error);
  ASSERT_TRUE(tree) << error;
  QuollConfigNode node;
  ASSERT_TRUE(node.LoadFrom(*tree));
  EXPECT_TRUE(node.isUpToDateWithConfig);
  EXPECT_EQ(node.serviceUrl, QuollConfigNode::DefaultServiceUrl)
      << "the former plain-HTTP default is upgraded";
  EXPECT_FALSE(node.queryForBanners);
  EXPECT_TRUE(node.queryForRewarded);
  node.serviceUrl = "https://other.example/";
  EXPECT_FALSE(node.UpgradeVersion());
  EXPECT_EQ(node.serviceUrl, "https://other.example/");
}

}  // namespace
}  // namespace Halvix::CrossPromo
