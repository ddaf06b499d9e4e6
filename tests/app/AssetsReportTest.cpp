/*
 * Seeds a data folder with three cached assets, each a payload with a .meta file beside it, and
 * runs the program headless for two frames. It then checks the report against the disk: the recent
 * temporary entry is listed with the version and type from its .meta, while the month-old one and
 * the retired bundle are gone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "platform/json/Json.h"
#include "support/GearmendRun.h"

namespace {

namespace fs = std::filesystem;

// The run's report lists the asset cache as the start-up clean-up leaves it.
TEST(AssetsReport, CachedEntriesWithVersionAndMimeAfterTheStartUpCleanUp) {
  gm::testing::GearmendRunDir dir("gearmend-assets");
  dir.Write("data/Temp/banner_1.png", "png");
  dir.Write("data/Temp/banner_1.meta", R"({"fileVersion":4,"mimeType":"image/png","fileExtension":".png"})");
  dir.Write("data/Temp/stale_2", "old");
  dir.Write("data/Temp/stale_2.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  // Last used 30 days ago: past the week the packaged configuration keeps temporary files.
  struct timespec times[2] = {{::time(nullptr) - 30 * 86400, 0}, {0, UTIME_OMIT}};
  // Moves back the access time alone; UTIME_OMIT leaves the modification time as written, a moment
  // ago.
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.Path("data/Temp/stale_2").c_str(), times, 0), 0);
  dir.Write("data/AssetBundles/retired/pack", "r");
  dir.Write("data/AssetBundles/retired/pack.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");

  auto run = dir.Headless({.args = "--frames 2"});
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_TRUE(run.report.is_object()) << run.output;
  const gm::Json& assets = run.report["assets"];
  // Must stop the test on failure, since the checks below index entry 0.
  ASSERT_EQ(assets["cached"].size(), 1u) << assets.dump();
  EXPECT_EQ(assets["cached"][0]["path"], "Temp/banner_1.png");
  EXPECT_EQ(assets["cached"][0]["version"], 4);
  EXPECT_EQ(assets["cached"][0]["mime"], "image/png");
  EXPECT_TRUE(assets["requests"].empty());
  EXPECT_FALSE(fs::exists(dir.Dir() / "data/Temp/stale_2"));
  EXPECT_FALSE(fs::exists(dir.Dir() / "data/AssetBundles/retired"));
}

}  // namespace
