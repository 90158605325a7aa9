/*
 * Checks layoutText, which wraps a text to the width of a box and lowers the font size until the
 * block is short enough. A fake font answers for each pixel size with a measure, a line skip and a
 * line height, so the expected sizes can be worked out by hand. A font_px of 0 in the result means
 * that no layout was made.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/text/utf8.h"

namespace kaiwa {
namespace {

// A monospaced font: every character is `px` wide, lines are 1.5 px apart and 1.25 px tall.
// `wider_at` draws one size a tenth wider than scaling says, as hinting can.
struct FakeFont {
  int wider_at = 0;

  // The returned function points back at this FakeFont, which must outlive it.
  FontAtSize at() {
    return [this](int px) -> std::optional<SizedFont> {
      const float w = static_cast<float>(px) * (px == wider_at ? 1.1f : 1.0f);
      return SizedFont{
          [w](std::string_view run) { return w * static_cast<float>(decodeUtf8(run).size()); },
          static_cast<int>(std::lround(px * 1.5)), static_cast<int>(std::lround(px * 1.25))};
    };
  }
};

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(TextLayout, FillsTheWidthFirstThenShrinksToTheLargestSizeThatFits) {
  struct Case {
    const char* name;
    int characters;
    int font_px;
    size_t lines;
    bool fits;
  };
  // A box 100 wide and 60 tall from size 20 down to 10: at 20, two lines of five fit (30 + 25).
  const std::vector<Case> cases = {
      {"one line at full size", 4, 20, 1, true},
      {"two full lines before any shrinking", 10, 20, 2, true},
      {"eleven shrink until two lines hold them", 11, 16, 2, true},
      {"too long even at the smallest size", 60, 10, 6, false},
  };
  // Eleven characters at 17 still need three lines, 2 * 26 + 21 = 73 tall; at 16 six fit across
  // and two lines take 24 + 20 = 44. Sixty at 10 take six lines, 5 * 15 + 13 = 88, over the 60
  // allowed.
  for (const Case& c : cases) {
    FakeFont font;
    const TextLayout l =
        layoutText(repeat("あ", c.characters), {100.0f, 60.0f, 20, 10, 1.0f}, font.at());
    EXPECT_EQ(l.font_px, c.font_px) << c.name;
    EXPECT_EQ(l.lines.size(), c.lines) << c.name;
    EXPECT_EQ(l.fits, c.fits) << c.name;
    EXPECT_EQ(l.height, layoutHeight(l.lines.size(), l.line_skip,
                                     static_cast<int>(std::lround(l.font_px * 1.25))))
        << c.name;
  }
}

TEST(TextLayout, ASizeTheFontDrawsWiderThanScalingSaysIsSteppedPast) {
  FakeFont plain;
  EXPECT_EQ(layoutText(repeat("あ", 11), {100.0f, 60.0f, 20, 10, 1.0f}, plain.at()).font_px, 16);
  // At 16 this font draws 17.6 a character, so five fit across instead of six, and three lines
  // take 2 * 24 + 20 = 68. The answer is then 15.
  FakeFont hinted{16};
  EXPECT_EQ(layoutText(repeat("あ", 11), {100.0f, 60.0f, 20, 10, 1.0f}, hinted.at()).font_px, 15);
}

TEST(TextLayout, KeepsNoMoreThanTheLinesAskedAndSaysSo) {
  FakeFont font;
  const TextLayout unboxed =
      layoutText(repeat("あ", 1000), {100.0f, 0.0f, 20, 0, 1.0f}, font.at(), 3);
  EXPECT_EQ(unboxed.lines.size(), 3u);
  EXPECT_TRUE(unboxed.cut);
  EXPECT_TRUE(unboxed.fits);  // no box: any height fits
  const TextLayout boxed =
      layoutText(repeat("あ", 1000), {100.0f, 60.0f, 20, 10, 1.0f}, font.at(), 3);
  // Three lines at size 10 would be 43 tall and inside the box, but the text goes on past them,
  // and a cut text does not count as fitting.
  EXPECT_FALSE(boxed.fits);
}

TEST(TextLayout, AFontThatCannotBeSetGivesNothing) {
  const FontAtSize none = [](int) { return std::optional<SizedFont>(); };
  EXPECT_EQ(layoutText("あ", {100.0f, 60.0f, 20, 10, 1.0f}, none).font_px, 0);
  EXPECT_EQ(layoutText("あ", {100.0f, 0.0f, 20, 0, 1.0f}, none).font_px, 0);
  FakeFont font;
  EXPECT_EQ(layoutText("あ", {100.0f, 0.0f, 0, 0, 1.0f}, font.at()).font_px, 0);
}

}  // namespace
}  // namespace kaiwa
