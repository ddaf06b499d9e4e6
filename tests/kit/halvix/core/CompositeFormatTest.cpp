/*
 * Checks composite formatting against a table, where each row gives a format, its arguments and
 * the exact text expected. Placeholders that cannot be resolved, such as {5} with one argument or
 * a malformed {0,5x}, must come out as they were written. Results too long for the table are built
 * with std::string at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/halvix/core/CompositeFormat.h"

namespace Halvix::Utility {
namespace {

struct Point {
  int x, y;
  std::string ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }
};

TEST(CompositeFormatTest, Placeholders) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  };
  // Named objects let a row pass a std::string and a type with its own ToString; p is expected as
  // (1, 2).
  const std::string text = "ab";
  const Point p{1, 2};
  const Case cases[] = {
      {"{0} {1}.", {"Plinth", "OnCoreInitialization"}, "Plinth OnCoreInitialization."},
      {"{1}{0}{1}", {1, 2}, "212"},
      {"{{0}} {0}", {7}, "{0} 7"},
      {"[{0,5}|{0,-5}]", {42}, "[   42|42   ]"},
      {"[{0,1}|{0,-1}|{0, 3}]", {""}, "[ | |   ]"},
      {"{0,5x} {0,}", {1}, "{0,5x} {0,}"},
      {"{0:F2} {0:F0} {1:F1}", {3.14159, -0.04}, "3.14 3 0.0"},
      {"{0:N0} {1:N2} {1:N}", {1234567, 9876.5}, "1,234,567 9,876.50 9,876.50"},
      {"{0:D5} {1:D3}", {42, -7}, "00042 -007"},
      {"{0:X} {0:x8}", {255}, "FF 000000ff"},
      {"{0:P1} {0:P0}", {0.256}, "25.6 % 26 %"},
      {"{0:E2}", {12345.678}, "1.23E+004"},
      {"{0:0.00} {1:#,##0.#}", {2.5, 1234.56}, "2.50 1,234.6"},
      {"{0:000} {1:0.00} {2:#,##0} {3:0.0#}", {7, -2.5, 1000, 2.0}, "007 -2.50 1,000 2.0"},
      {"{0:N0} {1:N0}", {-123456, -1234}, "-123,456 -1,234"},
      {"{0} {1} {2}", {true, 'c', nullptr}, "True c "},
      {"{0} {1}", {0.1, 0.1f}, "0.1 0.1"},
      {"{0} {1}", {1e-05, 1.0}, "1E-05 1"},
      {"{0} {1}", {text, p}, "ab (1, 2)"},
      {"{0} {5} {x} {0", {1}, "1 {5} {x} {0"},
      {"no placeholders", {}, "no placeholders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(CompositeFormat::Format(c.format, c.args), c.expected);
  }
  // The widest precisions fit whole: E99 writes more than a hundred characters.
  EXPECT_EQ(CompositeFormat::Format("{0:E99} {1:F99}", {-1.5, 0.25}),
            "-1.5" + std::string(98, '0') + "E+000 0.25" + std::string(97, '0'));
}

}  // namespace
}  // namespace Halvix::Utility
