#include "platform/plist/PropertyList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gm {
namespace {

std::string Xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(PropertyListTest, ADictionaryReadsAsTextValues) {
  std::string error;
  auto d = PropertyList::Parse(Xml("<dict><key>id</key><string>abc</string><key>on</key><true/>"
                                   "<key>off</key><false/><key>n</key><integer>42</integer>"
                                   "<key>r</key><real>2.5</real><key>empty</key><string></string>"
                                   "<key>list</key><array><string>x</string></array>"
                                   "<key>inner</key><dict><key>a</key><string>b</string></dict></dict>"),
                               error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(*d,
            (PropertyList::Dictionary{
                {"id", "abc"}, {"on", "true"}, {"off", "false"}, {"n", "42"}, {"r", "2.5"}, {"empty", ""}}));
}

TEST(PropertyListTest, AnythingButADictionaryIsAnError) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"garbage", "not a property list at all"},
               {"truncated", Xml("<dict><key>id</key><string>abc").substr(0, 60)},
               {"array root", Xml("<array><string>x</string></array>")},
               {"string root", Xml("<string>x</string>")},
               {"too large", std::string(PropertyList::kMaxBytes + 1, ' ')}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PropertyList::Parse(c.bytes, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(PropertyListTest, LoadReadsTheFileAndSaysWhenItIsMissing) {
  auto dir = std::filesystem::temp_directory_path() / ("gm-plist-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "c.plist") << Xml("<dict><key>appId</key><string>com.x</string></dict>");
  std::string error;
  auto d = PropertyList::Load(dir / "c.plist", error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->at("appId"), "com.x");
  EXPECT_FALSE(PropertyList::Load(dir / "missing.plist", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The packaged sample holds every key the facade reads, and leaves the deep-link wait unset.
TEST(PropertyListTest, ThePackagedSampleHoldsTheFacadesKeys) {
  std::string error;
  auto d = PropertyList::Load(std::filesystem::path(GM_ASSETS_DIR) / "Android" / "AndroidConfiguration.plist",
                              error);
  ASSERT_TRUE(d) << error;
  for (const char* key : {"appId", "AppsFlyer_appId", "AppsFlyer_devKey", "Facebook_appId", "IronSource_id"})
    EXPECT_FALSE(d->at(key).empty()) << key;
  EXPECT_EQ(d->count("wait_for_deeplink"), 0u);
}

}  // namespace
}  // namespace gm
