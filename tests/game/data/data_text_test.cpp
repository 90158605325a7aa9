#include "game/data/data_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kaiwa::game {
namespace {

// The pre-pass one byte at a time, with the original offset of every output byte.
struct Reference {
  std::string text;
  std::vector<size_t> origin;
};

Reference referencePrePass(std::string_view in) {
  Reference r;
  size_t i = in.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  bool in_string = false;
  for (; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '\\') continue;
    if (c == '"') in_string = !in_string;
    char piece[6] = {static_cast<char>(c)};
    size_t length = 1;
    if (in_string && c < 0x20) {
      static const char* hex = "0123456789abcdef";
      piece[0] = '\\';
      length = 2;
      if (c == '\n') {
        piece[1] = 'n';
      } else if (c == '\r') {
        piece[1] = 'r';
      } else if (c == '\t') {
        piece[1] = 't';
      } else {
        piece[1] = 'u';
        piece[2] = '0';
        piece[3] = '0';
        piece[4] = hex[c >> 4];
        piece[5] = hex[c & 0xF];
        length = 6;
      }
    }
    r.text.append(piece, length);
    r.origin.insert(r.origin.end(), length, i);
  }
  return r;
}

TEST(PrePassedText, LeavesTextWithoutBackslashesOrRawControlsInStringsAsItIs) {
  const std::string text = "{\n\t\"a\": \"b c\",\r\n  \"d\": [1, 2]\n}";
  PrePassedText p(text);
  EXPECT_EQ(p.view(), text);
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(p.originalOffset(i), i);
}

TEST(PrePassedText, RemovesEveryBackslashInsideAndOutsideStrings) {
  PrePassedText p(R"({"url": "https:\/\/example.net\/a", \"k\": "a\\b\n"})");
  EXPECT_EQ(p.view(), R"({"url": "https://example.net/a", "k": "abn"})");
}

TEST(PrePassedText, EscapesRawControlCharactersInsideStringsOnly) {
  PrePassedText p(
      "{\"m\":\"a\nb\tc\x01"
      "d\r\"}\n");
  EXPECT_EQ(p.view(), "{\"m\":\"a\\nb\\tc\\u0001d\\r\"}\n");
}

TEST(PrePassedText, DropsAByteOrderMarkAtTheStartOnly) {
  PrePassedText p("\xEF\xBB\xBF{\"a\":\"\xEF\xBB\xBF\"}");
  EXPECT_EQ(p.view(), "{\"a\":\"\xEF\xBB\xBF\"}");
  EXPECT_EQ(p.originalOffset(0), 3u);
}

TEST(PrePassedText, MapsEveryByteBackToTheByteThatProducedIt) {
  const std::string text = "{\"a\\/b\":\"x\ny\x02z\\\\\"}";
  PrePassedText p(text);
  const Reference r = referencePrePass(text);
  ASSERT_EQ(p.view(), r.text);
  for (size_t i = 0; i < r.text.size(); ++i) EXPECT_EQ(p.originalOffset(i), r.origin[i]) << i;
  EXPECT_EQ(p.originalOffset(r.text.size()), text.size());
}

// Strings crossing the 64-byte blocks the pass works in, with edits on either side of a
// boundary and long runs without any, must come out as the byte-at-a-time pass makes them,
// from the processor's fastest scanner and from the portable one alike.
TEST(PrePassedText, AgreesWithTheByteAtATimePassOnRandomTexts) {
  const char alphabet[] = {'a', ' ', '"', '"', '\\', '\n', '\t', '\x01', '{', ':', '\xE3', '\x81'};
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    const size_t length = random() % 400;
    // Every other round mostly plain letters, so that whole blocks go without edits.
    const size_t plain = round % 2 ? 1 : 12;
    std::string text;
    for (size_t i = 0; i < length; ++i)
      text += random() % plain == 0 ? alphabet[random() % sizeof alphabet] : 'x';
    const Reference r = referencePrePass(text);
    for (auto kernel : {PrePassedText::Kernel::Fastest, PrePassedText::Kernel::Avx2,
                        PrePassedText::Kernel::Portable}) {
      PrePassedText p(text, kernel);
      ASSERT_EQ(p.view(), r.text) << "round " << round;
      for (size_t i = 0; i < r.text.size(); ++i)
        ASSERT_EQ(p.originalOffset(i), r.origin[i]) << "round " << round << " byte " << i;
    }
  }
}

TEST(PrePassedText, GrowsWhenEveryByteNeedsAnEscape) {
  const std::string text = "\"" + std::string(1000, '\x01') + "\"";
  PrePassedText p(text);
  EXPECT_EQ(p.size(), 2 + 6 * 1000u);
  EXPECT_EQ(p.view().substr(0, 7), "\"\\u0001");
  EXPECT_EQ(p.originalOffset(p.size() - 1), text.size() - 1);
}

// Each \x01 inside a string becomes six bytes: five more than it was. The pass stops once the
// escapes would grow the text past its allowance, and says where in the original it stopped.
TEST(PrePassedText, RefusesToGrowPastItsAllowance) {
  for (size_t controls : {size_t{10000}, size_t{20000}}) {
    std::string text(controls + 2, '\x01');
    text.front() = text.back() = '"';
    const size_t allowance = PrePassedText::growthAllowance(text.size());
    const bool fits = 5 * controls <= allowance;
    for (auto kernel : {PrePassedText::Kernel::Fastest, PrePassedText::Kernel::Avx2,
                        PrePassedText::Kernel::Portable}) {
      PrePassedText p(text, kernel);
      EXPECT_EQ(p.complete(), fits) << controls;
      if (fits) {
        EXPECT_EQ(p.size(), text.size() + 5 * controls);
      } else {
        EXPECT_LT(p.refusedAt(), text.size());
        EXPECT_LE(p.size(), p.refusedAt() + allowance + 64 * 5);
      }
    }
  }
}

TEST(TextPosition, CountsLinesAndCodePointsFromOne) {
  const std::string text = "ab\n\xE3\x81\x82\xE3\x81\x84x\r\nz";
  EXPECT_EQ(textPosition(text, 0).line, 1);
  EXPECT_EQ(textPosition(text, 0).column, 1);
  EXPECT_EQ(textPosition(text, 2).column, 3);
  const TextPosition x = textPosition(text, 9);  // after two three-byte characters
  EXPECT_EQ(x.line, 2);
  EXPECT_EQ(x.column, 3);
  const TextPosition z = textPosition(text, text.size() - 1);
  EXPECT_EQ(z.line, 3);
  EXPECT_EQ(z.column, 1);
}

TEST(FirstInvalidUtf8, FindsTheFirstBadSequence) {
  struct Case {
    std::string text;
    size_t expected;
  };
  const Case cases[] = {
      {"plain", 5},
      {"\xE3\x81\x82", 3},
      {"ab\xFF", 2},
      {"a\xE3\x81", 1},         // cut short
      {"\xC0\xAF", 0},          // overlong
      {"\xED\xA0\x80", 0},      // surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF0\x9F\x98\x80!", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(firstInvalidUtf8(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace kaiwa::game
