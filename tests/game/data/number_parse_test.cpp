/*
 * Runs tables of texts through parseInt32 and parseFloat32 and compares each result with the value
 * in its row, or with nullopt where the text must be refused. Near misses stand beside the
 * accepted forms, so a parser that grows looser fails on a row that should have been refused. One
 * more test passes a view that ends before its buffer does, which the tables of C strings cannot
 * express.
 */
#include "game/data/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kaiwa::game {
namespace {

struct IntCase {
  const char* text;
  // nullopt means the text must be refused; 0 cannot mark that, being a valid result itself.
  std::optional<int32_t> expected;
};

TEST(ParseInt32, AcceptsPlainDecimalIntegersAndNothingElse) {
  // Spaces and tabs around the number are skipped, a newline is not. 2147483647 parses while
  // 2147483648 must be refused, not wrapped or clamped. The lowest value is written as a
  // subtraction because 2147483648 alone does not fit an int.
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"+5", 5},
      {"-2", -2},
      {" 7 ", 7},
      {"\t7\t", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"- 5", std::nullopt},
      {"5 5", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"12abc", std::nullopt},
      {"\n7", std::nullopt},
      {"\xEF\xBC\x97", std::nullopt},  // a full-width 7
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseInt32(c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST(ParseInt32, StopsAtTheViewsEndNotAtATerminator) {
  // The view covers only the 7, though a 0 follows it in memory; reading on to the terminator
  // would give 70.
  std::string_view seven_of_seventy("70", 1);
  EXPECT_EQ(parseInt32(seven_of_seventy), 7);
}

struct FloatCase {
  const char* text;
  std::optional<float> expected;
};

// Every form a decimal tunable may take, and the near misses that must fail rather than load
// as some other value.
TEST(ParseFloat32, AcceptsDecimalNumbersWithAPointAndNothingElse) {
  const FloatCase cases[] = {
      // accepted
      {"0.5", 0.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"2", 2.0f},
      {"-1.25", -1.25f},
      {"-.25", -0.25f},
      {"+3.5", 3.5f},
      {"+.5", 0.5f},
      {" 0.5 ", 0.5f},
      {"\t0.5\t", 0.5f},
      {"007.50", 7.5f},
      {"-0.0", -0.0f},
      {"340282346638528859811704183484516925440", 3.4028234e38f},
      // refused
      {"", std::nullopt},
      {"  ", std::nullopt},
      {".", std::nullopt},
      {"-.", std::nullopt},
      {"+", std::nullopt},
      {"1e1", std::nullopt},
      {"1E1", std::nullopt},
      {"2.5e-1", std::nullopt},
      {"1e+2", std::nullopt},
      {"1.5.2", std::nullopt},
      {"..5", std::nullopt},
      {"0,5", std::nullopt},
      {"1 000", std::nullopt},
      {"- 1", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"infinity", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"0.5s", std::nullopt},
      {"0.5\n", std::nullopt},
      {"\xEF\xBC\x95", std::nullopt},                              // a full-width 5
      {"1000000000000000000000000000000000000000", std::nullopt},  // past the float range
      {"0.00000000000000000000000000000000000000000000000001", std::nullopt},  // below it
  };
  // The floats are compared exactly, without a tolerance; the -0.0 row holds for either sign of
  // zero.
  for (const auto& c : cases)
    EXPECT_EQ(parseFloat32(c.text), c.expected) << "text: \"" << c.text << "\"";
}

}  // namespace
}  // namespace kaiwa::game
