/*
 * Checks how bytes are turned into well-formed UTF-8 and into code points with their byte ranges.
 * The table holds sanitizeUtf8 and isValidUtf8 against each other on the same input, and the
 * decodeUtf8 tests look at single spans. In both, an ill-formed stretch becomes U+FFFD and the
 * text after it is kept.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kaiwa {
namespace {

// U+FFFD, spelled out so the table's texts stay literals.
#define FFFD "\xEF\xBF\xBD"

struct SanitizeCase {
  const char* name;
  // A std::string, because the EmbeddedNul row holds a zero byte and gives its length of 3; a C
  // string would end after "a".
  std::string input;
  std::string expected;
};

void PrintTo(const SanitizeCase& c, std::ostream* os) {
  *os << c.name;
}

class SanitizeUtf8 : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeUtf8, ReplacesEachMaximalIllFormedSubpartOnce) {
  const SanitizeCase& c = GetParam();
  EXPECT_EQ(sanitizeUtf8(c.input), c.expected);
  // Valid means that sanitizing changes nothing, so a text that already holds U+FFFD still counts
  // as valid.
  EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected);
  EXPECT_TRUE(isValidUtf8(sanitizeUtf8(c.input)));
}

// A sequence cut short is replaced once, but one broken at its second byte is replaced byte by
// byte: E3 81 gives one U+FFFD, while E0 80 AF gives three, because 80 may not follow E0. Some
// literals are split because a letter such as "a" would be read as part of the hex escape before
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, SanitizeUtf8,
    ::testing::Values(
        SanitizeCase{"Empty", "", ""}, SanitizeCase{"Ascii", "hello, world", "hello, world"},
        SanitizeCase{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)},
        SanitizeCase{"Japanese", "\xE3\x81\x82\xE3\x83\xBC", "\xE3\x81\x82\xE3\x83\xBC"},
        SanitizeCase{"FourByte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        SanitizeCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        SanitizeCase{"ReplacementCharacterItself", FFFD, FFFD},
        SanitizeCase{"TruncatedAtEnd", "a\xE3\x81", "a" FFFD},
        SanitizeCase{"TruncatedBeforeAscii",
                     "\xE3\x81"
                     "a",
                     FFFD "a"},
        SanitizeCase{"TruncatedFourByte", "\xF0\x9F\x98", FFFD},
        SanitizeCase{"TruncatedBeforeAnotherLead", "\xE3\x81\xE3\x81\x82", FFFD "\xE3\x81\x82"},
        SanitizeCase{"OverlongTwoByte", "\xC0\xAF", FFFD FFFD},
        SanitizeCase{"OverlongThreeByte", "\xE0\x80\xAF", FFFD FFFD FFFD},
        SanitizeCase{"OverlongFourByte", "\xF0\x80\x80\xAF", FFFD FFFD FFFD FFFD},
        SanitizeCase{"Surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        SanitizeCase{"AboveLastCodePoint", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        SanitizeCase{"LeadByteBeyondF4", "\xF5\x80\x80\x80", FFFD FFFD FFFD FFFD},
        SanitizeCase{"LoneContinuationBytes",
                     "a\x80\xBF"
                     "b",
                     "a" FFFD FFFD "b"},
        SanitizeCase{"BytesNeverUsed", "\xFE\xFF", FFFD FFFD},
        SanitizeCase{"InvalidAfterLongAsciiRun", "abcdefghijklmnopq\xFFrstuvwxyz0123456789",
                     "abcdefghijklmnopq" FFFD "rstuvwxyz0123456789"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecodeUtf8, GivesEachCodePointWithItsByteRange) {
  const auto spans = decodeUtf8("a\xE3\x81\x82\xF0\x9F\x98\x80");
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].code_point, U'a');
  EXPECT_EQ(spans[1].code_point, char32_t{0x3042});
  EXPECT_EQ(spans[1].offset, 1u);
  EXPECT_EQ(spans[1].length, 3u);
  EXPECT_EQ(spans[2].code_point, char32_t{0x1F600});
  EXPECT_EQ(spans[2].offset, 4u);
  EXPECT_EQ(spans[2].length, 4u);
}

TEST(DecodeUtf8, DecodesIllFormedBytesAsReplacementSpansWithoutLosingTheRest) {
  const auto spans = decodeUtf8(
      "\xE3\x81"
      "a\x80");
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].code_point, kReplacementCharacter);
  // The length counts the two source bytes, not the three that U+FFFD takes in UTF-8, so offsets
  // keep pointing into the input and "a" is found at 2.
  EXPECT_EQ(spans[0].length, 2u);
  EXPECT_EQ(spans[1].code_point, U'a');
  EXPECT_EQ(spans[1].offset, 2u);
  EXPECT_EQ(spans[2].code_point, kReplacementCharacter);
  EXPECT_EQ(spans[2].offset, 3u);
}

}  // namespace
}  // namespace kaiwa
