/*
 * Checks two writers that send text straight to the console: one takes a message or a composite
 * format, the other joins its arguments with commas at the level given first, or as an error when
 * none is given. One ConsoleCapture collects the output of the whole test, so early checks go by
 * line position and later ones by the last line.
 */
#include <gtest/gtest.h>

#include "kit/halvix/core/writers/Log.h"
#include "kit/halvix/core/writers/Logger.h"
#include "support/ConsoleCapture.h"

namespace {

TEST(ConsoleWritersTest, WriteStraightToTheConsole) {
  ConsoleCapture console;
  Tarnwick::Utils::Log::Warning("plain");
  Tarnwick::Utils::Log::InfoFormat("{0} of {1}", 3, "five");
  Logger::Write("stuck", 4, true);
  Logger::Write(Logger::Type::Log, 1.5, "a");
  Logger::Write(Logger::Type::Warning);
  auto lines = console.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].level, gm::LogLevel::Warning);
  EXPECT_EQ(lines[0].text, "plain");
  EXPECT_EQ(lines[1].level, gm::LogLevel::Info);
  EXPECT_EQ(lines[1].text, "3 of five");
  EXPECT_EQ(lines[2].level, gm::LogLevel::Error);  // no type given: errors
  EXPECT_EQ(lines[2].text, "stuck, 4, True");
  EXPECT_EQ(lines[3].level, gm::LogLevel::Info);
  EXPECT_EQ(lines[3].text, "1.5, a");  // the buffer starts empty on every call
  EXPECT_EQ(lines[4].level, gm::LogLevel::Warning);
  EXPECT_EQ(lines[4].text, "");

  // Every level of the plain writer, formatted or not.
  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*write)();
    gm::LogLevel level;
    const char* text;
  };
  const Case cases[] = {
      {[] { Tarnwick::Utils::Log::Info("i"); }, gm::LogLevel::Info, "i"},
      {[] { Tarnwick::Utils::Log::Error("e"); }, gm::LogLevel::Error, "e"},
      {[] { Tarnwick::Utils::Log::WarningFormat("w{0}", 1); }, gm::LogLevel::Warning, "w1"},
      {[] { Tarnwick::Utils::Log::ErrorFormat("e{0}{1}", 2, 'x'); }, gm::LogLevel::Error, "e2x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The capture already holds earlier lines, so the count is compared with the one before the
    // call.
    const size_t before = console.Lines().size();
    c.write();
    ASSERT_EQ(console.Lines().size(), before + 1);
    EXPECT_EQ(console.Lines().back().level, c.level);
    EXPECT_EQ(console.Lines().back().text, c.text);
  }
}

}  // namespace
