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
}

}  // namespace
