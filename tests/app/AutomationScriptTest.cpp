/*
 * Checks the script reader and runner without the game. JSON text or a file goes through Parse or
 * Load, which return an error text or fill the script with steps; Run then plays those steps
 * against hooks, here lambdas that count frames and record calls. The tests cover refused values,
 * the accepted limits, the frame arithmetic of waits and seconds, and which files Load will read.
 */
#include "app/gearmend/AutomationScript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using gearmend_app::AutomationScript;
namespace fs = std::filesystem;

// The first list holds the fields a "state" condition may name, the second those of a "car"
// condition; a misspelt field is answered with its own list.
const AutomationScript::Vocabulary kFields{{"coins", "stage"}, {"precision"}};

// An empty result means the text parsed, so the tests below assert false for success.
std::optional<std::string> ParseText(const std::string& text, AutomationScript& out) {
  return AutomationScript::Parse(gm::Json::parse(text), kFields, out);
}

TEST(AutomationScriptTest, EveryStepValueAndConditionIsCheckedWhenRead) {
  struct Case {
    std::string step;
    // A part of the expected message. Cases that give just the quoted key pin which key is blamed,
    // not the wording.
    std::string mentions;
  } cases[] = {
      {R"({"frames": 9223372036854775807})", "\"frames\" takes an integer from 0 to 100000000"},
      {R"({"frames": 18446744073709551615})", "\"frames\" takes an integer"},
      {R"({"frames": 100000001})", "\"frames\""},
      {R"({"frames": -1})", "\"frames\""},
      {R"({"frames": 2.5})", "\"frames\""},
      {R"({"frames": "3"})", "\"frames\""},
      {R"({"seconds": 1e12})", "\"seconds\" takes a number from 0 to 86400"},
      {R"({"seconds": -0.5})", "\"seconds\""},
      {R"({"seconds": true})", "\"seconds\""},
      {R"({"wait": {"frame": 5}, "timeout": 1e300})", "\"timeout\" takes seconds from 0 to 86400"},
      {R"({"wait": {"frame": 5}, "timeout": 0})", "\"timeout\" must be more than 0"},
      {R"({"wait": {"frame": 5}, "timeout": "10"})", "\"timeout\""},
      {R"({"wait": {"frame": 18446744073709551615}})", "\"frame\" takes a frame count from 0 to 100000000"},
      {R"({"wait": {"frame": -1}})", "\"frame\""},
      {R"({"wait": {"frame": 1.5}})", "\"frame\""},
      {R"({"wait": {"time": 1e300}})", "\"time\" takes seconds"},
      {R"({"wait": {"time": -0.001}})", "\"time\" takes seconds"},
      {R"({"wait": {"scene": 4294967296}})", "\"scene\" takes a build index"},
      {R"({"wait": {"object": ""}})", "\"object\" takes a name"},
      {R"({"wait": {"pref": 3}})", "\"pref\" takes a name"},
      {R"({"wait": {"state": "coin"}})", "no field 'coin' (coins, stage)"},
      {R"({"wait": {"state": 1}})", "\"state\" takes a field name"},
      {R"({"wait": {"car": "precison", "atLeast": 0.5}})", "no field 'precison' (precision)"},
      {R"({"wait": {"state": "coins", "atLeast": "5"}})", "\"atLeast\" takes a number"},
      {R"({"wait": {"state": "coins", "atLeast": 1, "equals": 2}})", "not both"},
      {R"({"wait": {"state": "coins", "equal": 2}})", "unknown key \"equal\""},
      {R"({"wait": {"frame": 2, "object": "Car"}})", "unknown key \"object\""},
      {R"({"wait": {"when": 2}})", "unknown condition"},
      {R"({"wait": {}})", "condition object"},
      {R"({"wait": 5})", "condition object"},
      {R"({"frames": 1, "timeout": 5})", "unknown key \"timeout\""},
      {R"({"click": "Go", "x": 1})", "unknown key \"x\""},
      {R"({"down": [1, 2], "up": true})", "unknown key \"up\""},
      {R"({"down": [1e300, 2]})", "\"down\" takes [x, y]"},
      {R"({"move": [1, "2"]})", "\"move\" takes [x, y]"},
      {R"({"up": [1]})", "\"up\" takes [x, y], true or null"},
      {R"({"up": false})", "\"up\""},
      {R"({"click": ""})", "\"click\" takes the name"},
      {R"({"locate": ""})", "\"locate\" takes the name"},
      {R"({"locate": "Go", "print": "x"})", "unknown key \"print\""},
      {R"({"print": 3})", "\"print\" takes a text"},
      {R"({"print": "two\nlines"})", "\"print\" takes one line"},
      {R"({"jump": 3})", "unknown step \"jump\""},
      {R"(3)", "expected an object"},
  };
  for (const Case& c : cases) {
    // The bad step comes second: the message names it and nothing of the script is kept.
    AutomationScript script;
    // Fills the script with a good step first. Otherwise the empty check at the end of the loop
    // would also pass if a failed parse left the script untouched.
    ASSERT_FALSE(ParseText(R"([{"frames": 1}])", script));
    auto error = ParseText(R"([{"frames": 1}, )" + c.step + "]", script);
    ASSERT_TRUE(error.has_value()) << c.step;
    EXPECT_NE(error->find("step 2: "), std::string::npos) << *error;
    EXPECT_NE(error->find(c.mentions), std::string::npos) << c.step << " -> " << *error;
    EXPECT_TRUE(script.steps().empty()) << c.step;
  }
  AutomationScript script;
  // A single step without the surrounding array is refused as a whole, so there is no step number
  // to look for.
  auto error = ParseText(R"({"frames": 3})", script);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("expected a JSON array"), std::string::npos) << *error;
}

// The first script is only parsed, because its waits reach up to 100000000 frames and 86400
// seconds. A shorter one with the same opening steps is then run.
TEST(AutomationScriptTest, StepsAtTheLimitsRunTheirExactCounts) {
  AutomationScript script;
  auto error = ParseText(R"([{"frames": 3}, {"seconds": 0.5}, {"seconds": 0}, {"down": [-1000000, 1000000]},
                             {"move": [2.5, 3]}, {"up": null}, {"up": [4, 5]}, {"click": "Go"},
                             {"wait": {"state": "coins", "atLeast": 2}, "timeout": 86400},
                             {"wait": {"frame": 100000000}, "timeout": 0.05},
                             {"wait": {"car": "precision"}}, {"wait": {"scene": 0}}, {"wait": {"time": 86400}},
                             {"wait": {"time": 0}}, {"wait": {"frame": 0}}])",
                         script);
  ASSERT_FALSE(error) << *error;
  ASSERT_EQ(script.steps().size(), 15u);
  EXPECT_EQ(script.steps()[0].frames, 3);
  // One million is exact in a float, so plain equality holds.
  EXPECT_EQ(script.steps()[3].x, -1e6f);
  // Both "up" forms are valid: null lifts without a position, while [4, 5] carries one.
  EXPECT_FALSE(script.steps()[5].hasPosition);
  EXPECT_TRUE(script.steps()[6].hasPosition);
  EXPECT_EQ(script.steps()[8].timeout, 86400);
  EXPECT_EQ(script.steps()[11].timeout, 10);  // the default

  // Run the first ten steps against counting hooks; the frame wait gives up after 0.05 s (3 frames).
  AutomationScript head;
  // The last wait can never be met with the hooks below, which makes Run end in an error at a
  // known step and frame.
  ASSERT_FALSE(
      ParseText(R"([{"frames": 3}, {"seconds": 0.5}, {"seconds": 0}, {"down": [1, 2]}, {"move": [2.5, 3]},
                             {"up": null}, {"up": [4, 5]}, {"click": "Go"},
                             {"wait": {"state": "coins", "atLeast": 2}}, {"wait": {"frame": 1000}, "timeout": 0.05}])",
                head));
  int frames = 0, coins = 0;
  std::string trace;
  AutomationScript::Hooks hooks;
  // Coins grow with the frames, so by the time the coins wait is reached there are 33 of them and
  // "atLeast": 2 is already met.
  hooks.step = [&] { ++frames, ++coins; };
  hooks.frameSeconds = [] { return 1.0 / 60; };
  hooks.down = [&](float x, float y) { trace += "d" + std::to_string(int(x)) + std::to_string(int(y)); };
  // Doubled before the cut to an integer, so that 2.5 is recorded as 5 and a lost fraction would
  // show in the trace.
  hooks.move = [&](float x, float) { trace += "m" + std::to_string(int(x * 2)); };
  hooks.up = [&](std::optional<std::pair<float, float>> p) {
    trace += p ? "u" + std::to_string(int(p->first)) : "u";
  };
  // The comma expression records the name and then returns true, which tells Run that the click
  // found its target.
  hooks.click = [&](const std::string& name) { return trace += "c" + name, true; };
  hooks.evaluate = [&](const gm::Json& c, bool& met) -> std::optional<std::string> {
    // The frame condition has no "state" key, so it is reported as not met every time, and
    // "atLeast" is read only where it exists.
    met = c.contains("state") && coins >= c["atLeast"].get<int>();
    return std::nullopt;
  };
  auto run = head.Run(hooks);
  ASSERT_TRUE(run.has_value());
  EXPECT_NE(run->find("step 10: timed out"), std::string::npos) << *run;
  // Reads as down at 1,2; move to 2.5; up without a position; up at 4; click on Go. The order
  // matters as much as the calls.
  EXPECT_EQ(trace, "d12m5uu4cGo");
  // At 1/60 s a frame, half a second is 30 frames and the 0.05 s timeout is 3; the zero-second
  // step and the satisfied wait add none.
  EXPECT_EQ(frames, 3 + 30 + 0 + 0 + 3);  // the coins wait holds at once: 33 frames passed
}

TEST(AutomationScriptTest, ASecondsStepNeverRunsMoreFramesThanAFramesStepMay) {
  AutomationScript script;
  ASSERT_FALSE(ParseText(R"([{"seconds": 86400}])", script));
  int64_t frames = 0;
  AutomationScript::Hooks hooks;
  hooks.step = [&] { ++frames; };
  hooks.frameSeconds = [] { return 0.0; };  // a broken clock: a frame that takes no time
  // Frames of zero length never add up to 86400 seconds, so the frame cap is what ends the step.
  // Reaching it counts as a normal end, not an error.
  EXPECT_FALSE(script.Run(hooks));
  EXPECT_EQ(frames, AutomationScript::kMaxFrames);
}

// For a tool driving the window from outside: where a named element is, and lines to follow the script by.
// A seconds step adds up the frames' own lengths (the real clock in the window).
TEST(AutomationScriptTest, LocateAndPrintWriteLinesAndSecondsAddUpFrameLengths) {
  AutomationScript script;
  ASSERT_FALSE(ParseText(
      R"([{"print": "begin"}, {"locate": "panel/Go"}, {"seconds": 1}, {"locate": "Gone"}])", script));
  std::vector<std::string> lines;
  int frames = 0;
  AutomationScript::Hooks hooks;
  hooks.step = [&] { ++frames; };
  // Read after the frame it measures: frame 1 gives 0.3, frame 2 gives 0.1. If Run asked before
  // stepping, the sums would be 0.1, 0.4, 0.5, 0.8, 0.9, 1.2 and the step would take six frames
  // instead of five.
  hooks.frameSeconds = [&] { return frames % 2 ? 0.3 : 0.1; };  // frames of uneven length
  hooks.print = [&](const std::string& line) { lines.push_back(line); };
  hooks.locate = [](const std::string& name) -> std::optional<AutomationScript::Hooks::Box> {
    if (name != "panel/Go") return std::nullopt;
    // Fractions on both sides of a half show that the printed line rounds rather than truncates:
    // 899.6 becomes 900 and 270.4 becomes 270.
    return AutomationScript::Hooks::Box{270.4f, 899.6f, 300, 120.2f};
  };
  auto run = script.Run(hooks);
  ASSERT_TRUE(run.has_value());
  // A name that is not found stops the script with an error and prints no line, so only the first
  // two lines are collected.
  EXPECT_NE(run->find("step 4: no active interface element named 'Gone'"), std::string::npos) << *run;
  EXPECT_EQ(lines, (std::vector<std::string>{"begin", "locate panel/Go 270 900 300 120"}));
  EXPECT_EQ(frames, 5);  // 0.3 + 0.1 + 0.3 + 0.1 + 0.3 reach a second at the fifth frame
}

TEST(AutomationScriptTest, OnlySmallRegularShallowFilesAreRead) {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("script-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "ok.json") << R"([{"frames": 2}])";
  // About 100,000 bytes, well below the size limit, so only the nesting can be the reason for
  // refusal.
  std::ofstream(dir / "deep.json") << "[{\"wait\": " << std::string(50000, '[') << std::string(50000, ']')
                                   << "}]";
  {
    // The inner scope closes the stream, which flushes the last bytes before Load looks at the
    // file.
    std::ofstream big(dir / "big.json");
    big << "[";
    // Each repeated piece is 14 bytes. With the limit of 1048576 the loop writes 74899 pieces, or
    // 1048586 bytes, just over it. The result is still valid JSON, so size alone is at fault.
    for (size_t n = 0; n < AutomationScript::kMaxFileBytes / 14 + 1; ++n) big << "{\"frames\": 1},";
    big << "{\"frames\": 1}]";
  }
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
  // test. Load has to refuse it without waiting for data.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  AutomationScript script;
  ASSERT_FALSE(AutomationScript::Load((dir / "ok.json").string(), kFields, script));
  EXPECT_EQ(script.steps().size(), 1u);
  struct Case {
    fs::path file;
    const char* mentions;
  } cases[] = {
      {dir / "deep.json", "nested deeper than 64 levels"},
      {dir / "big.json", "larger than 1048576 bytes"},
      {dir / "fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir, "not a regular file"},
      {dir / "none.json", "No such file"},
  };
  // Each error must give both the cause and the path, so a user can tell which file was refused.
  for (const Case& c : cases) {
    auto error = AutomationScript::Load(c.file.string(), kFields, script);
    ASSERT_TRUE(error.has_value()) << c.file;
    EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    EXPECT_NE(error->find(c.file.string()), std::string::npos) << *error;
  }
  fs::remove_all(dir);
}

}  // namespace
