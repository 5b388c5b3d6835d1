#include "settings/leading_number.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using settings::LeadingNumber;

TEST(LeadingNumberTest, ReadsTheNumberATextBeginsWith) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      // the minute boxes' own examples
      {"1", 1},
      {"1.5", 1.5},
      {"3分钟", 3},
      {"1 0", 10},
      {"99999", 99999},
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"0.5", 0.5},
      // blanks, tabs and line feeds are skipped anywhere, nothing else is
      {"  7", 7},
      {"\t1\n2 .\t5", 12.5},
      {"- 4", -4},
      {"1\r2", 1},
      {"\xE3\x80\x80"
       "5",
       0},
      // signs and the one decimal point
      {"+8", 8},
      {"-2.5", -2.5},
      {"--1", 0},
      {"+-1", 0},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {".", 0},
      {"-", 0},
      {"1,5", 1},
      // exponents with E or D, either case, with a sign; one without digits ends the number
      {"1e3", 1000},
      {"1E+2", 100},
      {"15e-1", 1.5},
      {"2D2", 200},
      {"2d-1", 0.2},
      {"1.5 D 1", 15},
      {"1e", 1},
      {"1e+", 1},
      {"3e2e1", 300},
      {"e5", 0},
      {"1x2", 1},
      // radix prefixes: whole numbers only, up to the first digit outside the radix
      {"&HFF", 255},
      {"&h1f", 31},
      {"& H 10", 16},
      {"&H1G", 1},
      {"&H", 0},
      {"&O17", 15},
      {"&o78", 7},
      {"&O", 0},
      {"&X1", 0},
      {"&", 0},
      {"-&H10", 0},
      {"&H10.5", 16},
      // far below the smallest double: zero, refused as below 1 like any other
      {"1e-400", 0},
      {"0.0000001e-999999999999", 0},
      {"1000000e-310", 1e-304},
  };
  for (const auto& c : cases) {
    const std::optional<double> read = LeadingNumber(c.text);
    ASSERT_TRUE(read.has_value()) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(*read, c.value) << '"' << c.text << '"';
  }
}

TEST(LeadingNumberTest, NumbersTooLargeForADoubleAreNoNumber) {
  for (const char* text : {"1e400", "-1e400", "1D309", "1e99999999999999999999", "0.001e312",
                           "&H1"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"
                           "0000000000000000000000000000000000000000000000000000000000000000"})
    EXPECT_FALSE(LeadingNumber(text).has_value()) << text;
  EXPECT_DOUBLE_EQ(*LeadingNumber("1.7e308"), 1.7e308);
}

}  // namespace
