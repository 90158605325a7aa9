// Fitting a text into a box: the largest size at which the wrapped block is short enough, the
// smallest size as a floor, and the font-free estimate that content checks use.

#include "engine/text/text_fit.h"

#include <gtest/gtest.h>

namespace kaiwa {
namespace {

// Every character one unit wide at size 1; lines 1 apart and 1 tall: n lines at size s are
// n * s tall, and a line of width w holds floor(w / s) characters.
FontMetrics unitMetrics() {
  FontMetrics m;
  m.measure = [](std::string_view run) {
    float w = 0.0f;
    for (unsigned char c : run)
      if ((c & 0xC0) != 0x80) w += 1.0f;
    return w;
  };
  return m;
}

TEST(TextFit, ShrinksToTheLargestSizeWhoseBlockFitsTheBox) {
  struct Case {
    const char* what;
    const char* text;
    FitBox box;
    float size;
    size_t lines;
    bool fits;
  };
  const Case cases[] = {
      {"fits at once", "abcd", {100, 30, 24, 10, 1}, 24, 1, true},
      // 20 characters in 100: at 24 to 21, 4 a line, 5 lines (105 and more); at 20, 4 (80).
      {"shrinks", "aaaaaaaaaaaaaaaaaaaa", {100, 80, 24, 10, 1}, 20, 4, true},
      {"stops at the smallest size",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       {100, 30, 24, 10, 1},
       10,
       4,
       false},
      {"no height: never shrinks", "aaaaaaaaaaaaaaaaaaaa", {100, 0, 24, 10, 1}, 24, 5, true},
      {"no smallest size: never shrinks",
       "aaaaaaaaaaaaaaaaaaaa",
       {100, 80, 24, 0, 1},
       24,
       5,
       false},
      {"a smallest size above the size is the size",
       "aaaaaaaaaaaaaaaaaaaa",
       {100, 80, 24, 30, 1},
       24,
       5,
       false},
      // Two lines at double spacing are 3 sizes tall: 60 at 20, 48 at 16.
      {"line spacing counts", "aaaaaaaaaa", {100, 50, 20, 10, 2}, 16, 2, true},
      {"explicit breaks count", "a\nb\nc", {100, 40, 20, 10, 1}, 13, 3, true},
      {"an empty text fits", "", {100, 10, 24, 10, 1}, 24, 0, true},
  };
  for (const Case& c : cases) {
    FitResult r = fitText(c.text, c.box, unitMetrics());
    EXPECT_EQ(r.font_size, c.size) << c.what;
    EXPECT_EQ(r.lines.size(), c.lines) << c.what;
    EXPECT_EQ(r.fits, c.fits) << c.what;
    if (c.fits && c.box.height > 0.0f) {
      EXPECT_LE(r.height, c.box.height) << c.what;
    }
  }
}

TEST(TextFit, BlockHeightIsTheSkipsBetweenLinesAndOneLineHeight) {
  FontMetrics m = unitMetrics();
  m.reference_size = 10.0f;
  m.line_skip = 15.0f;
  m.line_height = 12.0f;
  EXPECT_FLOAT_EQ(blockHeight(0, 20.0f, m, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(blockHeight(1, 20.0f, m, 1.0f), 24.0f);
  EXPECT_FLOAT_EQ(blockHeight(3, 20.0f, m, 1.0f), 2 * 30.0f + 24.0f);
  EXPECT_FLOAT_EQ(blockHeight(3, 20.0f, m, 0.5f), 2 * 15.0f + 24.0f);
}

TEST(TextFit, TheEstimateTakesWideCharactersAsOneEmAndOthersAsLess) {
  const FontMetrics m = estimatedMetrics();
  EXPECT_FLOAT_EQ(m.measure("あいう漢字"), 5.0f);
  EXPECT_FLOAT_EQ(m.measure("ＡＢ"), 2.0f);  // fullwidth forms
  EXPECT_FLOAT_EQ(m.measure("abcde"), 3.0f);
  EXPECT_FLOAT_EQ(m.measure("「はい」"), 4.0f);
  // 30 kana at 24 in 360 units: 15 a line, two lines of 1.45 em.
  std::string kana;
  for (int i = 0; i < 30; ++i) kana += "あ";
  FitResult r = fitText(kana, {360, 72, 24, 17, 1}, m);
  EXPECT_EQ(r.font_size, 24.0f);
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_NEAR(r.height, 2 * 1.45f * 24, 1e-3);
}

}  // namespace
}  // namespace kaiwa
