#include "kit/halvix/crosspromo/QuollProtocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/crosspromo/QuollConfigNode.h"
#include "kit/halvix/crosspromo/QuollTypes.h"
#include "platform/settings/Settings.h"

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

// A request goes to the settings' server, else to the configured one when the settings would take it: the
// identifier in the body must not travel in clear or to an address with credentials.
TEST(QuollProtocolTest, RequestsGoToTheSettingsServerOrAUsableConfiguredOne) {
  struct Case {
    const char* settings;  // servers.quoll, or null
    const char* configured;
    const char* expected;  // null: no request
  } cases[] = {
      {nullptr, "https://quoll.example/v2/base?key=1", "https://quoll.example/api/queue"},
      {nullptr, "http://127.0.0.1:8123/", "http://127.0.0.1:8123/api/queue"},
      {nullptr, "http://quoll.example/", nullptr},  // plain http off the loopback
      {nullptr, "https://user:secret@quoll.example/", nullptr},
      {nullptr, "ftp://quoll.example/", nullptr},
      {nullptr, "", nullptr},
      {"http://127.0.0.1:9000/x", "http://quoll.example/", "http://127.0.0.1:9000/api/queue"},
      {"https://quoll.example/", "https://other.example/", "https://quoll.example/api/queue"},
  };
  for (const auto& c : cases) {
    gm::Settings::Reset();
    if (c.settings) {
      std::string error;
      ASSERT_TRUE(
          gm::Settings::LoadText(std::string(R"({"servers": {"quoll": ")") + c.settings + "\"}}", error))
          << error;
    }
    QuollConfigNode node;
    node.serviceUrl = c.configured;
    std::string why;
    auto url = QuollConfigNode::RequestUrl(&node, QuollProtocol::QueuePath, &why);
    EXPECT_EQ(url.value_or("none"), c.expected ? c.expected : "none") << c.configured;
    EXPECT_EQ(why.empty(), c.expected != nullptr) << c.configured << ": " << why;
  }
  gm::Settings::Reset();
  EXPECT_FALSE(QuollConfigNode::RequestUrl(nullptr, QuollProtocol::EventPath)) << "neither settings nor node";
}

// The packaged configuration names the defaults' addresses, and the built-in one is a usable request base.
TEST(QuollProtocolTest, ThePackagedConfigurationHoldsTheDefaultAddresses) {
  QuollTypes::Register();
  std::ifstream in(std::string(GM_ASSETS_DIR) + "/Core/config.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto tree = Json::GetPropertyTreeFromJson(text.str(), &error);
  ASSERT_TRUE(tree) << error;
  QuollConfigNode node;
  node.serviceUrl = node.bannerHtmlContainer = "unset";
  ASSERT_TRUE(node.LoadFrom(*tree));
  EXPECT_EQ(node.serviceUrl, QuollConfigNode::DefaultServiceUrl);
  EXPECT_EQ(node.bannerHtmlContainer, QuollConfigNode::DefaultBannerHtmlContainer);
  gm::Settings::Reset();
  EXPECT_EQ(QuollConfigNode::RequestUrl(&node, QuollProtocol::EventPath).value_or(""),
            std::string(QuollConfigNode::DefaultServiceUrl) + QuollProtocol::EventPath);
}

}  // namespace
}  // namespace Halvix::CrossPromo
