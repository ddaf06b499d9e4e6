/*
 * Checks that a property list, in XML or binary form, is turned into a flat map from text keys to
 * text values, and that bad input gives no result plus a reason in the error string. Small
 * builders wrap an XML body or keep raw bytes whole, and the result goes straight to Parse. The
 * last two tests go through Load, first with a temporary file and then with the sample from the
 * assets folder.
 */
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
  // Only scalars reach the result: booleans become "true" or "false" and numbers their text, while
  // "list" and "inner" are dropped without an error. The empty string keeps its entry, so eight
  // keys in the input give six in the output.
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

template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the NUL the compiler appends, hence N - 1. The explicit length matters because the
  // literals hold NUL bytes, and a plain C-string construction would stop at the first one.
  return std::string(literal, N - 1);
}

// {appId: "com.x", name: "é一" (stored as UTF-16), n: 7, on: true} in the binary form.
const std::string kBinary = Bytes(
    "bplist00\xd4\x01\x02\x03\x04\x05\x06\x07\x08\x55\x61\x70\x70\x49\x64\x51\x6e\x54\x6e\x61\x6d\x65\x52\x6f"
    "\x6e\x55\x63\x6f\x6d\x2e\x78\x10\x07\x62\x00\xe9\x4e\x00\x09\x08\x11\x17\x19\x1e\x21\x27\x29\x2e\x00\x00"
    "\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x2f");

TEST(PropertyListTest, TheBinaryFormReadsLikeTheXmlOne) {
  std::string error;
  auto d = PropertyList::Parse(kBinary, error);
  ASSERT_TRUE(d) << error;
  // The UTF-16 units 00e9 and 4e00 must come out as UTF-8, c3 a9 and e4 b8 80. The integer and the
  // boolean become text just as in XML.
  EXPECT_EQ(*d, (PropertyList::Dictionary{
                    {"appId", "com.x"}, {"name", "\xc3\xa9\xe4\xb8\x80"}, {"n", "7"}, {"on", "true"}}));
}

// A damaged file may carry a NUL inside a text; the library aborts the process when such a text is read as a
// C string, so the reader refuses the file first, with a reason that names the entry but not its value.
TEST(PropertyListTest, ANulInsideATextIsRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    // Part of the expected message, which tells a refused value from a refused key.
    const char* reason;
  } cases[] = {
      {"XML value",
       Xml(std::string("<dict><key>id</key><string>ok</string><key>devKey</key><string>sec") + '\0' +
           "ret</string></dict>"),
       "value of 'devKey' holds a NUL"},
      // {a: "x\0y\u00e9"}: a UTF-16 value.
      {"binary value",
       Bytes(
           "bplist00\xd1\x01\x02\x51\x61\x64\x00\x78\x00\x00\x00\x79\x00\xe9\x08\x0b\x0d\x00\x00\x00\x00\x00"
           "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x00\x00\x16"),
       "value of 'a' holds a NUL"},
      // {"a\u4e00\0": "x"}: a UTF-16 key.
      {"binary key",
       Bytes(
           "bplist00\xd1\x01\x02\x63\x00\x61\x4e\x00\x00\x00\x51\x78\x08\x0b\x12\x00\x00\x00\x00\x00\x00\x01"
           "\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
           "\x14"),
       "a key of the property list holds a NUL"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PropertyList::Parse(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    // "sec" is the part of the XML value before its NUL, so this catches a message that quotes the
    // value.
    EXPECT_EQ(error.find("sec"), std::string::npos) << c.name << ": " << error;
  }
}

TEST(PropertyListTest, LoadReadsTheFileAndSaysWhenItIsMissing) {
  // The process id keeps parallel runs out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("gm-plist-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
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
  // at() throws for an absent key, so a missing key fails the test just as an empty value does.
  for (const char* key : {"appId", "AppsFlyer_appId", "AppsFlyer_devKey", "Facebook_appId", "IronSource_id"})
    EXPECT_FALSE(d->at(key).empty()) << key;
  EXPECT_EQ(d->count("wait_for_deeplink"), 0u);
}

}  // namespace
}  // namespace gm
