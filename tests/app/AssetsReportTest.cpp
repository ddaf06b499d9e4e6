#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/json/Json.h"
#include "support/GearmendProcess.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The run's report lists the asset cache as the start-up clean-up leaves it.
TEST(AssetsReport, CachedEntriesWithVersionAndMimeAfterTheStartUpCleanUp) {
  fs::path dir = fs::temp_directory_path() / ("gearmend-assets-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path data = dir / "data";
  Put(data / "Temp/banner_1.png", "png");
  Put(data / "Temp/banner_1.meta", R"({"fileVersion":4,"mimeType":"image/png","fileExtension":".png"})");
  Put(data / "Temp/stale_2", "old");
  Put(data / "Temp/stale_2.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  // Last used 30 days ago: past the week the packaged configuration keeps temporary files.
  struct timespec times[2] = {{::time(nullptr) - 30 * 86400, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (data / "Temp/stale_2").c_str(), times, 0), 0);
  Put(data / "AssetBundles/retired/pack", "r");
  Put(data / "AssetBundles/retired/pack.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");

  auto r = gm::testing::RunGearmend("--headless --frames 2 --data-dir " + data.string() + " --report " +
                                    (dir / "r.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dir / "r.json");
  std::stringstream s;
  s << in.rdbuf();
  gm::Json assets = gm::Json::parse(s.str())["assets"];
  ASSERT_EQ(assets["cached"].size(), 1u) << assets.dump();
  EXPECT_EQ(assets["cached"][0]["path"], "Temp/banner_1.png");
  EXPECT_EQ(assets["cached"][0]["version"], 4);
  EXPECT_EQ(assets["cached"][0]["mime"], "image/png");
  EXPECT_TRUE(assets["requests"].empty());
  EXPECT_FALSE(fs::exists(data / "Temp/stale_2"));
  EXPECT_FALSE(fs::exists(data / "AssetBundles/retired"));
  fs::remove_all(dir);
}

}  // namespace
