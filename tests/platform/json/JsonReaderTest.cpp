/*
 * Checks the bracket depth scan and the parser that applies a depth limit. A failed parse returns
 * false, fills in the error and sets the value to null; the tests reuse one value across calls, so
 * stale content would be noticed.
 */
#include "platform/json/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gm::JsonReader;

// Brackets alternate by index and close in reverse, so Nested(3) is [{"k":[1]}]. Testing i before
// the decrement lets the unsigned counter include 0 and stop.
std::string Nested(size_t depth, const std::string& inside = "1") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += inside;
  for (size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

TEST(JsonReaderTest, DepthCountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    size_t depth;
  } cases[] = {
      {"1", 0},
      {"[]", 1},
      {R"({"a": [1, {"b": []}], "c": {}})", 4},
      {R"(["[[[[", "{{"])", 1},
      {R"(["a\"[[[", "\\", [[]]])", 3},  // an escaped quote stays in the string; an escaped backslash ends
      {"[]][[", 2},                      // a stray closer never takes the count below zero
      {Nested(64), 64},
      {Nested(65), 65},
  };
  // The limit of 1000 lies above every depth in the table, so the scan is not cut short.
  for (const Case& c : cases) EXPECT_EQ(JsonReader::Depth(c.text, 1000), c.depth) << c.text;
  // The scan stops just past the limit, however deep the text goes.
  EXPECT_EQ(JsonReader::Depth(std::string(100000, '['), 10), 11u);
}

TEST(JsonReaderTest, ParsesUpToTheLimitAndRefusesDeeperWithoutRecursing) {
  gm::Json value;
  std::string error;
  ASSERT_TRUE(JsonReader::Parse(Nested(JsonReader::kMaxDepth), value, error)) << error;
  EXPECT_TRUE(value.is_array());

  // The value still holds an array from the successful parse, so null shows that it was cleared.
  for (size_t depth : {JsonReader::kMaxDepth + 1, size_t{50000}}) {
    EXPECT_FALSE(JsonReader::Parse(Nested(depth), value, error)) << depth;
    EXPECT_EQ(error, "nested deeper than 64 levels");
    EXPECT_TRUE(value.is_null());
  }
  // The limit is inclusive: with 4, four levels pass and five are refused.
  EXPECT_FALSE(JsonReader::Parse(Nested(5), value, error, 4));
  EXPECT_TRUE(JsonReader::Parse(Nested(4), value, error, 4)) << error;
}

TEST(JsonReaderTest, InvalidTextSaysWhereAndLeavesNull) {
  gm::Json value = 5;
  std::string error;
  for (const char* text : {"", "[1,", "{\"a\" 1}", "[1] x", "\"open"}) {
    EXPECT_FALSE(JsonReader::Parse(text, value, error)) << text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("not valid JSON: parse error at", 0), 0u) << text << " -> " << error;
    EXPECT_TRUE(value.is_null());
  }
}

}  // namespace
