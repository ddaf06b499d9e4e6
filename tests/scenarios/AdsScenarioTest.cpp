// The ads in whole headless games: the bot meets quality control on its first car (two games already
// counted) and asks for the fix by rewarded video, with the mediation SDK's fill, failures and lost
// callbacks set by the settings file.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/GearmendRun.h"

namespace {

class AdsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.SeedConsent();
    gm::PreferenceStore store(dir.Dir() / "data" / gm::PreferenceStore::kFileName);
    store.SetInt("game_count", 2);
  }
  // Plays cars with the mediation settings given; the report's "ads" and cars.
  gm::Json Play(int cars, const std::string& mediation) {
    auto run = dir.Headless({.args = "--seed 1 --autoplay " + std::to_string(cars),
                             .settings = R"({"mediation": )" + mediation + "}"});
    output = run.output;
    return run.report;
  }
  static gm::Json QualityControl(const gm::Json& report, size_t car) {
    return report["cars"][car]["quality_control"];
  }
  gm::testing::GearmendRunDir dir{"gm-ads"};
  std::string output;
};

const char* kNoVideo = "SORRY: No video at the moment. Please try again.";

TEST_F(AdsScenario, WithFullFillTheBotFixesTheMissedSpotsByVideo) {
  gm::Json report = Play(1, R"({"fill_rate": 1.0, "revenue": 0.004})");
  ASSERT_TRUE(report.is_object()) << output;
  gm::Json videos = report["ads"]["videos"]["CONTINUE"];
  EXPECT_EQ(videos["requests"], 1);
  EXPECT_EQ(videos["shows"], 1);
  EXPECT_EQ(videos["success"], 1);
  ASSERT_TRUE(QualityControl(report, 0).is_object()) << output;
  EXPECT_GT(QualityControl(report, 0)["missed_spots"].get<int>(), 0);
  EXPECT_EQ(QualityControl(report, 0)["fixed"], true);
  EXPECT_EQ(report["cars"][0]["sold"], true);
  const gm::Json& video = report["ads"]["impressions"]["by_unit"]["rewarded_video"];
  EXPECT_EQ(video["count"], 1);
  EXPECT_DOUBLE_EQ(video["revenue"].get<double>(), 0.004);
  // The interface's interstitials (the car shop's game-over one) make impressions of their own.
  EXPECT_EQ(report["ads"]["impressions"]["count"].get<size_t>(), 1 + report["ads"]["interstitials"].size());
  EXPECT_TRUE(report["ads"]["pop_ups"].empty());
  EXPECT_NE(output.find("fixing the missed spots"), std::string::npos) << output;
}

TEST_F(AdsScenario, WithoutFillEachRequestFailsOnceWithTheSorryPopUpAndTheGameGoesOn) {
  gm::Json report = Play(1, R"({"fill_rate": 0.0})");
  ASSERT_TRUE(report.is_object()) << output;
  gm::Json videos = report["ads"]["videos"]["CONTINUE"];
  EXPECT_EQ(videos["requests"], 1);
  EXPECT_EQ(videos["fail"], 1);
  EXPECT_EQ(videos["shows"], 0);
  EXPECT_EQ(report["ads"]["pop_ups"], gm::Json::array({kNoVideo}));
  EXPECT_EQ(QualityControl(report, 0)["fixed"], false);
  EXPECT_EQ(report["cars"][0]["sold"], true);
}

// The first show's callbacks are lost: the bounded wait answers a failure, and the next car's video works.
TEST_F(AdsScenario, ALostOutcomeIsAnsweredByTheTimeOutAndALaterVideoWorks) {
  gm::Json report = Play(2, R"({"fill_rate": 1.0, "lost_outcomes": 1})");
  ASSERT_TRUE(report.is_object()) << output;
  gm::Json videos = report["ads"]["videos"]["CONTINUE"];
  EXPECT_EQ(videos["requests"], 2);
  EXPECT_EQ(videos["timeout"], 1);
  EXPECT_EQ(videos["success"], 1);
  EXPECT_EQ(report["ads"]["pop_ups"], gm::Json::array({kNoVideo}));
  ASSERT_EQ(report["cars"].size(), 2u);
  EXPECT_EQ(QualityControl(report, 0)["fixed"], false);
  EXPECT_EQ(QualityControl(report, 1)["fixed"], true);
  EXPECT_EQ(report["cars"][1]["sold"], true);
}

}  // namespace
