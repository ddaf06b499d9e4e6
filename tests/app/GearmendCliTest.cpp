/*
 * Runs the built program as a separate process and judges it from outside, by exit code, output
 * text and the report or picture it writes. The fixture gives each test its own run folder, where
 * input files are written and reports are read back. Together the tests fix the command line's
 * contract: simulated time follows frames and rate, bad input exits with 2, and a script that
 * fails midway still leaves a report.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gearmend/CarLog.h"
#include "app/gearmend/GameHooks.h"
#include "platform/json/Json.h"
#include "support/GearmendRun.h"

namespace {

namespace fs = std::filesystem;

using Result = gm::testing::GearmendResult;
using gm::testing::RunGearmend;

class GearmendCli : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return files_.Path(name); }
  void Write(const std::string& name, const std::string& text) const { files_.Write(name, text); }
  gm::Json ReadJson(const std::string& name) const { return files_.ReadJson(name); }
  gm::testing::GearmendRunDir files_{"gearmend-cli"};
  // Bound to files_ and therefore declared after it: members are initialised in declaration order.
  const fs::path& dir = files_.Dir();
};

TEST_F(GearmendCli, HeadlessRunReportsFramesAndSimulatedSeconds) {
  // Without the consent stored the privacy dialog pauses the game time while it is up.
  ASSERT_EQ(gm::testing::SeedConsent(Path("data")).code, 0);
  auto r = RunGearmend("--headless --frames 120 --report " + Path("r.json") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = ReadJson("r.json");
  EXPECT_EQ(report["frames"], 120);
  // 120 frames at the default rate of 60 a second; the seconds are simulated, so the machine's
  // speed has no effect.
  EXPECT_DOUBLE_EQ(report["seconds"].get<double>(), 2.0);
  EXPECT_TRUE(report["prefs"].is_object());
}

// The wall clock starts at --now and runs with the simulated seconds, in the offset's zone when one is given.
TEST_F(GearmendCli, NowStartsTheLocalClockWhichAdvancesWithTheRun) {
  // 600 frames are ten seconds, enough to carry 23:59:55 into the next day, and 60 frames carry
  // the last second of the year over. With 0 frames the given time comes back unchanged, and "Z"
  // stays "Z" instead of turning into "+00:00".
  struct Case {
    std::string now;
    int frames;
    const char* expected;
  } cases[] = {
      {"2026-12-24T23:59:55+05:30", 600, "2026-12-25T00:00:05+05:30"},
      {"2026-12-31T23:59:59-08:00", 60, "2027-01-01T00:00:00-08:00"},
      {"2026-12-24T08:00:00Z", 0, "2026-12-24T08:00:00Z"},
  };
  for (const auto& c : cases) {
    auto r = RunGearmend("--headless --now " + c.now + " --frames " + std::to_string(c.frames) +
                         " --report " + Path("r.json") + " --data-dir " + Path("data"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(ReadJson("r.json")["daily"]["now"], c.expected) << c.now;
  }
  // Without an offset the time is local to the system's zone.
  auto r = gm::testing::RunShell("TZ=XST-02 " + std::string(GM_BIN_DIR) +
                                 "/gearmend --headless --now 2026-12-24T10:00:00 --frames 0 --report " +
                                 Path("r.json") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  // POSIX writes the TZ offset with the opposite sign, so XST-02 is two hours east of UTC and is
  // reported as +02:00.
  EXPECT_EQ(ReadJson("r.json")["daily"]["now"], "2026-12-24T10:00:00+02:00");
}

TEST_F(GearmendCli, HeadlessScreenshotIsAFullSizePng) {
  auto r =
      RunGearmend("--headless --frames 30 --screenshot " + Path("shot.png") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dir / "shot.png", std::ios::binary);
  // The first 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then width
  // at 16 and height at 20, 4 bytes each.
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(in.gcount(), 24);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head));
  auto be32 = [&](int at) {
    // PNG stores its integers with the highest byte first, so they are put together by hand,
    // independent of the machine's byte order.
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 1080);  // the IHDR width and height
  EXPECT_EQ(be32(20), 1920);
}

TEST_F(GearmendCli, BadInputExitsTwoNamingTheCauseAndWritesNothing) {
  Write("bad.json", "[{\"frames\": 1}, {\"jump\": 3}]");
  Write("broken.json", "[{\"frames\": ");
  Write("bad-settings.json", R"({"tablet": "yes"})");
  Write("huge.json", R"([{"frames": 9223372036854775807}])");
  Write("field.json", R"([{"frames": 1}, {"wait": {"state": "coinz"}}])");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // Valid JSON nested 50,000 levels deep, as a script and as settings.
  Write("deep.json", "[{\"wait\": " + std::string(50000, '[') + std::string(50000, ']') + "}]");
  Write("deep-settings.json", "{\"more\": " + std::string(50000, '[') + std::string(50000, ']') + "}");
  // The values fail in different ways: wrong form, out of range, or well formed but impossible,
  // such as 30 February or an offset of 25 hours. The files range from missing to unreadable as
  // JSON to valid JSON with a wrong value.
  struct Case {
    std::string args;
    std::string mentions;
  } cases[] = {
      {"--no-such-flag", "--no-such-flag"},
      {"--fps zero", "--fps"},
      {"--size 10by20", "--size"},
      {"--frames", "missing value for --frames"},
      {"--seed -1", "--seed"},
      {"--autoplay", "--autoplay"},
      {"stray", "stray"},
      {"--settings " + Path("missing.json"), "missing.json"},
      {"--settings " + Path("bad-settings.json"), "'tablet' must be true or false"},
      {"--script " + Path("missing.json"), "missing.json"},
      {"--script " + Path("broken.json"), "not valid JSON"},
      {"--script " + Path("bad.json"), "step 2"},
      {"--script " + Path("huge.json"), "\"frames\" takes an integer from 0 to 100000000"},
      {"--script " + Path("field.json"), "no field 'coinz'"},
      {"--script /dev/zero", "not a regular file"},
      {"--script " + Path("fifo"), "not a regular file"},
      {"--script " + Path("deep.json"), "nested deeper than 64 levels"},
      {"--settings " + Path("deep-settings.json"), "nested deeper than 64 levels"},
      {"--settings /dev/zero", "not a regular file"},
      {"--now 12/24/2026", "--now"},
      {"--now 2026-02-30T10:00:00", "--now"},
      {"--now 2026-12-24T10:00:00+25:00", "--now"},
  };
  for (const auto& c : cases) {
    // The case's arguments come last, so "--frames" and "--autoplay" really end the command line
    // without a value.
    auto r = RunGearmend("--headless --data-dir " + Path("never") + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    // The data folder is named on the command line but must not appear, which shows that
    // arguments, settings and script are all checked before anything is created.
    EXPECT_FALSE(fs::exists(dir / "never")) << c.args;
  }
}

TEST_F(GearmendCli, HelpDescribesEveryFlagAndVersionNamesTheBuild) {
  auto help = RunGearmend("--help");
  ASSERT_EQ(help.code, 0) << help.output;
  EXPECT_EQ(RunGearmend("-h").output, help.output);
  // Each flag with its value's name and a description on its line.
  for (const char* flag : {"--headless", "--data-dir DIR", "--seed N", "--fps N", "--frames N", "--size WxH",
                           "--script FILE", "--report FILE", "--screenshot FILE", "--settings FILE",
                           "--autoplay N", "--now DATETIME", "--version"}) {
    // The two spaces before and the one after make this match the flag's own help line rather than
    // a mention inside another description.
    size_t at = help.output.find(std::string("  ") + flag + " ");
    ASSERT_NE(at, std::string::npos) << flag << "\n" << help.output;
    std::string line = help.output.substr(at, help.output.find('\n', at) - at);
    // The line includes the two leading spaces, so more than 18 characters must follow the flag.
    // For "--version" that means a line longer than 29.
    EXPECT_GT(line.size(), std::string(flag).size() + 20) << line;
  }
  auto version = RunGearmend("--version");
  ASSERT_EQ(version.code, 0) << version.output;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the version is left open.
  EXPECT_EQ(version.output.rfind("gearmend 0.", 0), 0u) << version.output;
}

TEST_F(GearmendCli, ScriptConditionsKnowEveryFieldOfTheReport) {
  auto r = RunGearmend("--headless --frames 2 --report " + Path("r.json") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = ReadJson("r.json");
  auto keys = [](const gm::Json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
  };
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // Only the field list is sorted. The report's keys are compared as they come, which relies on
  // the JSON object iterating in key order. A field missing from either side fails the test.
  EXPECT_EQ(keys(report["state"]), sorted(gearmend_app::GameHooks::StateFields()));
  // Guards the back() below, which needs at least one car entry.
  ASSERT_FALSE(report["cars"].empty());
  EXPECT_EQ(keys(report["cars"].back()), sorted(gearmend_app::CarLog::Fields()));
}

TEST_F(GearmendCli, FlagsGivenTwiceKeepTheLastValue) {
  // With the consent stored, no privacy dialog pauses the game time this run measures.
  ASSERT_EQ(gm::testing::SeedConsent(Path("data")).code, 0);
  auto r = RunGearmend("--headless --frames 5 --frames 7 --fps 30 --report " + Path("r.json") +
                       " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = ReadJson("r.json");
  EXPECT_EQ(report["frames"], 7);
  // Thirty frames a second come from --fps; at the default rate the same seven frames would give
  // about 0.117 instead of 0.233.
  EXPECT_NEAR(report["seconds"].get<double>(), 7.0 / 30, 1e-6);
}

TEST_F(GearmendCli, TheSettingsFileIsReadAndNamedInTheReport) {
  // An unknown key is only reported and the run goes on, whereas a known key with a value of the
  // wrong type ends it with exit code 2.
  Write("s.json", R"({"locale": "de-DE", "tabelt": true})");
  auto r = RunGearmend("--headless --frames 1 --settings " + Path("s.json") + " --report " + Path("r.json") +
                       " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("unknown key 'tabelt'"), std::string::npos) << r.output;
  EXPECT_EQ(ReadJson("r.json")["settings"], Path("s.json"));
  r = RunGearmend("--headless --frames 1 --report " + Path("n.json") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  // The second run uses the same data folder without --settings, so null also shows that the
  // earlier file is not remembered.
  EXPECT_TRUE(ReadJson("n.json")["settings"].is_null());
}

TEST_F(GearmendCli, ScriptStepsDriveFramesAndWaits) {
  Write("ok.json", R"([{"frames": 10}, {"seconds": 0.5}, {"down": [100, 200]}, {"frames": 1},
                      {"move": [120, 220]}, {"up": true}, {"wait": {"frame": 60}, "timeout": 1}])");
  // With --frames 0 the script alone decides how many frames pass.
  auto r = RunGearmend("--headless --frames 0 --script " + Path("ok.json") + " --report " + Path("r.json") +
                       " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  // The wait needs 19 more frames, about 0.32 s, which fits within its timeout of one second.
  EXPECT_EQ(ReadJson("r.json")["frames"], 60);  // 10 + 30 + 1, then the wait steps to frame 60

  Write("wait.json", R"([{"wait": {"object": "NoSuchThing"}, "timeout": 0.5}])");
  r = RunGearmend("--headless --script " + Path("wait.json") + " --report " + Path("w.json") +
                  " --data-dir " + Path("data"));
  // The script is valid and fails only while running, yet the exit code is the same as for bad
  // input.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("timed out"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("NoSuchThing"), std::string::npos) << r.output;
  // The report still tells where the run stopped.
  EXPECT_EQ(ReadJson("w.json")["frames"], 30);
}

}  // namespace
