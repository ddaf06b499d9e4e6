/*
 * Feeds JSON to the static Settings store, as text or from a file, and checks which values it then
 * answers. Loading has three results: the values are kept, the whole input is refused with a
 * message that names the cause, or an unknown key is dropped with a warning while the rest stays.
 * Accessors take a dotted path and a fallback, and a refused load leaves the store empty even if
 * an earlier one had filled it. Since the store outlives a single test, the fixture resets it
 * around each one.
 */
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace {

using gm::Settings;
namespace fs = std::filesystem;

// Collects the console's warnings for the test that is running. The listener captures this fixture
// by pointer, so it must be removed in TearDown, before the fixture is destroyed.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::Reset();
    listener_ = gm::Console::AddListener([this](gm::LogLevel level, const std::string& line) {
      if (level == gm::LogLevel::Warning) warnings.push_back(line);
    });
  }
  void TearDown() override {
    gm::Console::RemoveListener(listener_);
    Settings::Reset();
  }
  std::vector<std::string> warnings;
  int listener_ = -1;
};

// The fallbacks passed to the accessors differ from the values in the text, so a key that was lost
// on loading cannot pass by answering its fallback.
TEST_F(SettingsTest, EveryContractKeyIsReadWithItsValue) {
  std::string error;
  ASSERT_TRUE(Settings::LoadText(R"({
    "servers": {"remote_config": "http://127.0.0.1:8080/rc", "analytics": "https://a.example/batch",
                "impressions": "http://localhost:9/i", "quoll": "http://[::1]:7/q", "assets": "https://cdn.example",
                "connectivity_probe": "https://probe.example/204"},
    "remote_config": {"file": "rc.json", "latency_s": 0.5, "fail": true},
    "consent": {"answer": "never", "after_s": 2.0},
    "advertising_id": {"limit_tracking": true, "answer": false},
    "mediation": {"fill_rate": 0.25, "load_latency_s": 1.5, "show_failure_rate": 0.1, "early_close_rate": 0.2,
                  "ad_seconds": 5, "revenue": 0.002, "callbacks": false},
    "attribution": {"conversion": {"media_source": "net", "campaign": "spring"}, "delay_s": 1, "answer": true},
    "web_views": {"show_failure_rate": 1, "ad_seconds": 3},
    "installed_apps": ["com.example.one"], "locale": "de-DE", "tablet": true})",
                                 error))
      << error;
  // An unknown key would have logged a warning, so an empty list shows that each key in the text
  // is one Settings knows.
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(Settings::Loaded());
  EXPECT_EQ(Settings::ServerUrl("remote_config"), "http://127.0.0.1:8080/rc");
  EXPECT_EQ(Settings::ServerUrl("quoll"), "http://[::1]:7/q");
  EXPECT_EQ(Settings::ServerUrl("connectivity_probe"), "https://probe.example/204");
  EXPECT_EQ(Settings::Text("remote_config.file", ""), "rc.json");
  EXPECT_TRUE(Settings::Bool("remote_config.fail", false));
  EXPECT_EQ(Settings::Text("consent.answer", "accept"), "never");
  EXPECT_FALSE(Settings::Bool("advertising_id.answer", true));
  EXPECT_DOUBLE_EQ(Settings::Number("mediation.fill_rate", 1), 0.25);
  EXPECT_DOUBLE_EQ(Settings::Number("mediation.ad_seconds", 0), 5);
  EXPECT_EQ(Settings::Text("attribution.conversion.campaign", ""), "spring");
  EXPECT_EQ(Settings::Text("locale", ""), "de-DE");
  // An ASSERT, because the next line dereferences the pointer and a null would crash the whole
  // test program.
  ASSERT_NE(Settings::Find("installed_apps"), nullptr);
  EXPECT_EQ((*Settings::Find("installed_apps"))[0], "com.example.one");
  // LoadText reports the fixed word "text" as its source, where Load reports the path of the file.
  EXPECT_EQ(Settings::Source(), "text");
}

// Covers two ways to reach a fallback: nothing loaded at all, and a file loaded without the key.
// ServerUrl takes no fallback and answers an empty optional instead.
TEST_F(SettingsTest, WithoutAFileEveryAccessorAnswersItsFallback) {
  EXPECT_FALSE(Settings::Loaded());
  EXPECT_EQ(Settings::Find("mediation"), nullptr);
  EXPECT_DOUBLE_EQ(Settings::Number("mediation.fill_rate", 0.75), 0.75);
  EXPECT_TRUE(Settings::Bool("tablet", true));
  EXPECT_EQ(Settings::Text("locale", "en-US"), "en-US");
  EXPECT_FALSE(Settings::ServerUrl("analytics"));
  // A loaded file without the key answers the fallback too, and a wrong path segment finds nothing.
  std::string error;
  ASSERT_TRUE(Settings::LoadText(R"({"locale": "fr-FR", "mediation": {"fill_rate": 0.5}})", error)) << error;
  EXPECT_FALSE(Settings::ServerUrl("analytics"));
  EXPECT_DOUBLE_EQ(Settings::Number("mediation.revenue", 0.125), 0.125);
  // "locale" holds a text, not an object, so the path cannot go a level deeper and the lookup ends
  // in null.
  EXPECT_EQ(Settings::Find("locale.more"), nullptr);
  EXPECT_DOUBLE_EQ(Settings::Number("locale", 3), 3);  // a text read as a number
}

// Each case pairs a bad input with a piece of the message it must give. The number 1e400 is valid
// JSON grammar but beyond the largest double, about 1.8e308, so it must be refused by name and not
// kept as infinity.
TEST_F(SettingsTest, WrongTypesAndRangesRefuseTheWholeFile) {
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"tablet": "yes"})", "'tablet' must be true or false"},
      {R"({"mediation": {"fill_rate": 1.5}})", "'mediation.fill_rate' must be from 0 to 1"},
      {R"({"mediation": {"early_close_rate": -0.1}})", "mediation.early_close_rate"},
      {R"({"mediation": {"load_latency_s": -1}})", "'mediation.load_latency_s' must be at least 0"},
      {R"({"mediation": {"revenue": 1e400}})", "1e400"},
      {R"({"mediation": 3})", "'mediation' must be an object"},
      {R"({"consent": {"answer": "maybe"}})", "'consent.answer' must be \"accept\" or \"never\""},
      {R"({"attribution": {"conversion": "paid"}})", "attribution.conversion"},
      {R"({"attribution": {"conversion": {"campaign": 7}}})", "attribution.conversion.campaign"},
      {R"({"installed_apps": ["a", 2]})", "installed_apps"},
      {R"({"installed_apps": "a"})", "installed_apps"},
      {R"({"installed_apps": {"a": "b"}})", "'installed_apps' must be a list of texts"},
      {R"({"locale": null})", "'locale' must be a text"},
      {R"({"servers": {"analytics": 80}})", "servers.analytics"},
      {R"({"servers": {"analytics": "http://example.com/a"}})", "loopback"},
      {R"({"cross_promotion": {"banner_html_container": "http://cdn.example/b.html"}})",
       "'cross_promotion.banner_html_container'"},
      {R"([1, 2])", "expected a JSON object"},
      {R"({"locale": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Settings::LoadText(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
    // Refusal is all or nothing: after an error neither the loaded flag nor a value may remain.
    EXPECT_FALSE(Settings::Loaded()) << c.json;
    EXPECT_EQ(Settings::Find("tablet"), nullptr) << c.json;
  }
  // A refused file also drops what an earlier one loaded.
  std::string error;
  ASSERT_TRUE(Settings::LoadText(R"({"tablet": true})", error));
  // Two kinds of failure must both clear the earlier value: here the JSON parses but 1 is not a
  // boolean, and further down the JSON itself breaks off.
  EXPECT_FALSE(Settings::LoadText(R"({"tablet": 1})", error));
  EXPECT_FALSE(Settings::Bool("tablet", false));
  ASSERT_TRUE(Settings::LoadText(R"({"tablet": true})", error));
  EXPECT_FALSE(Settings::LoadText(R"({"tablet": )", error));
  EXPECT_FALSE(Settings::Loaded());
}

TEST_F(SettingsTest, UnknownKeysAreWarnedAndDropped) {
  std::string error;
  ASSERT_TRUE(Settings::LoadText(R"({"tabelt": true, "mediation": {"fill_rate": 0.5, "fillrate": 1},
                                     "servers": {"mystery": "https://x.example"}})",
                                 error))
      << error;
  // Stops the test if the count is wrong, because the next line indexes three entries. They are
  // joined into one string so that the order of the warnings does not matter.
  ASSERT_EQ(warnings.size(), 3u);
  std::string all = warnings[0] + warnings[1] + warnings[2];
  for (const char* key : {"'tabelt'", "'mediation.fillrate'", "'servers.mystery'"})
    EXPECT_NE(all.find(key), std::string::npos) << key << " in " << all;
  EXPECT_EQ(Settings::Find("tabelt"), nullptr);
  EXPECT_EQ(Settings::Find("mediation.fillrate"), nullptr);
  // The misspelt neighbour "fillrate" is dropped alone; the valid key in the same object keeps its
  // value.
  EXPECT_DOUBLE_EQ(Settings::Number("mediation.fill_rate", 1), 0.5);
}

TEST_F(SettingsTest, ServerUrlsAreHttpsOrLoopbackHttp) {
  struct Case {
    const char* url;
    bool usable;
  } cases[] = {
      {"https://api.example.com/v1", true},
      {"HTTPS://API.EXAMPLE.COM", true},
      {"http://127.0.0.1/x", true},
      {"http://127.45.3.9:8000", true},
      {"http://localhost:1234/p?q=1", true},
      {"http://LocalHost", true},
      {"http://[::1]:80/", true},
      {"https://[2001:db8::1]:443/", true},
      {"http://example.com", false},
      {"http://128.0.0.1", false},
      {"http://127.0.0.1.example.com", false},
      {"http://127.0.0.256", false},
      {"http://127.0.0", false},
      {"http://localhost.example", false},
      {"http://127.0.0.1@example.com", false},
      {"https://user:pw@example.com", false},
      {"ftp://127.0.0.1", false},
      {"https://", false},
      {"https://:443", false},
      {"https://example.com:0", false},
      {"https://example.com:65536", false},
      {"https://example.com:", false},
      {"https://example.com:8x", false},
      {"http://[::1", false},
      {"127.0.0.1:80", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // CheckServerUrl answers something that tests true when the address is refused, hence the
    // negation.
    EXPECT_EQ(!Settings::CheckServerUrl(c.url), c.usable) << c.url;
    std::string error;
    // Json(...).dump() adds the quotes and any escapes, so each address stays a valid JSON text
    // and only the address rule can refuse it.
    std::string json = std::string(R"({"servers": {"assets": )") + gm::Json(c.url).dump() + "}}";
    EXPECT_EQ(Settings::LoadText(json, error), c.usable) << c.url << " " << error;
    EXPECT_EQ(Settings::ServerUrl("assets").has_value(), c.usable) << c.url;
  }
}

TEST_F(SettingsTest, FilesAreReadOnlyWhenRegularSmallAndShallow) {
  // The process id in the folder name keeps test processes that run at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("settings-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(dir / "ok.json") << R"({"locale": "it-IT"})";
  ASSERT_TRUE(Settings::Load(dir / "ok.json", error)) << error;
  EXPECT_EQ(Settings::Source(), dir / "ok.json");
  EXPECT_EQ(Settings::Text("locale", ""), "it-IT");

  // The brackets are balanced, so the text is valid JSON and only the depth limit can refuse it. A
  // parser that recursed once per level could run out of stack here.
  std::ofstream(dir / "deep.json") << "{\"locale\": \"x\", \"more\": " << std::string(50000, '[')
                                   << std::string(50000, ']') << "}";
  // The text value alone is kMaxFileBytes long and the JSON around it adds 14 bytes, so the file
  // is just over the limit.
  std::ofstream(dir / "big.json") << "{\"locale\": \"" << std::string(Settings::kMaxFileBytes, 'a') << "\"}";
  // A plain open of a fifo for reading blocks until a writer comes, and none does here, so a
  // loader that did so before checking the file type would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    fs::path file;
    const char* mentions;
  } cases[] = {
      {dir / "deep.json", "nested deeper than"}, {dir / "big.json", "larger than"},
      {dir / "fifo", "not a regular file"},      {dir, "not a regular file"},
      {"/dev/zero", "not a regular file"},       {dir / "missing.json", "missing.json"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Settings::Load(c.file, error)) << c.file;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.file << " -> " << error;
    // The first pass also shows that a refused file drops the values ok.json had loaded.
    EXPECT_FALSE(Settings::Loaded());
  }
  fs::remove_all(dir);
}

// Settings must take part in StaticRegistry's reset, or values would carry over into the next
// engine.
TEST_F(SettingsTest, AnEngineResetForgetsTheFile) {
  std::string error;
  ASSERT_TRUE(Settings::LoadText(R"({"tablet": true})", error));
  gm::StaticRegistry::ResetAll();
  EXPECT_FALSE(Settings::Loaded());
  EXPECT_FALSE(Settings::Bool("tablet", false));
}

}  // namespace
