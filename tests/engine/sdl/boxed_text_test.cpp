// Boxed and bubbled labels on SDL's software renderer: a text too tall for its box is drawn
// smaller, never below its smallest size; the bubble sits behind the lines, as large as they
// are plus its padding, in its own colour.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/sdl/scene_renderer.h"
#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using testing::blue;
using testing::green;
using testing::red;
using testing::SoftwareCanvas;

// Each test builds a text command with label(), then either asks the scene's text cache for the
// laid-out text or draws the command and reads the pixels back. The first route checks font size,
// height and line widths; the second compares what was painted with the rectangle textBounds()
// reports. The string is long enough to need several lines at the widths used here.
const char* kLong = "青葉商事さんのロビーに着いたんだけど、カバンの資料が古い版だった";

// Passing 0 for box and min_px lays the text out at px with no shrinking. The clip is the whole
// canvas, so a text cut short was cut by its box and not by the clip.
DrawCommand label(const char* s, float x, float y, int px, float wrap, float box, int min_px) {
  DrawCommand c;
  c.kind = DrawKind::Text;
  c.x = x, c.y = y;
  c.text.text = s;
  c.text.font_px = px;
  c.text.color = {0.1f, 0.1f, 0.1f, 1.0f};
  c.color = c.text.color;
  c.text.wrap_px = wrap;
  c.text.max_h_px = box;
  c.text.min_font_px = min_px;
  c.clip = {0, 0, 300, 200};
  return c;
}

class BoxedText : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running.
    if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  }
  SoftwareCanvas canvas{300, 200};
};

TEST_F(BoxedText, ATextTooTallForItsBoxShrinksUntilItFits) {
  DrawCommand c = label(kLong, 10, 10, 24, 250, 60, 10);
  const sdl::RenderedText* text = canvas.scene().text().get(c.text);
  ASSERT_NE(text, nullptr);
  EXPECT_LT(text->font_px, 24);
  EXPECT_GE(text->font_px, 10);
  EXPECT_LE(text->height, 60);
  for (const sdl::TextLine& line : text->lines) EXPECT_LE(line.w, 250);

  // One pixel larger would not have fitted: the size is the largest that does.
  DrawCommand bigger = label(kLong, 10, 10, text->font_px + 1, 250, 0, 0);
  // With no box the asked size is kept, so this is the height the next size up needs: a text
  // shrunk to 18 is laid out again at 19 and must come out over 60.
  EXPECT_GT(canvas.scene().text().get(bigger.text)->height, 60);
}

TEST_F(BoxedText, AShortTextKeepsItsSizeAndTheSmallestSizeIsAFloor) {
  const sdl::RenderedText* short_text =
      canvas.scene().text().get(label("はい", 0, 0, 24, 250, 60, 10).text);
  ASSERT_NE(short_text, nullptr);
  EXPECT_EQ(short_text->font_px, 24);
  const sdl::RenderedText* floor_text =
      canvas.scene().text().get(label(kLong, 0, 0, 24, 80, 20, 14).text);
  ASSERT_NE(floor_text, nullptr);
  EXPECT_EQ(floor_text->font_px, 14);
  // The floor wins over the box: the text stays at 14 and overflows the 20 px.
  EXPECT_GT(floor_text->height, 20);
}

TEST_F(BoxedText, ATextTooLongEvenAtItsSmallestSizeIsCutAtItsBox) {
  DrawCommand c = label(kLong, 20, 30, 24, 80, 40, 14);
  // White, because the loop below takes a red value under 60 for background, and label()'s 0.1 is
  // only about 26.
  c.text.color = {1, 1, 1, 1};
  canvas.drawList({c});
  std::optional<PixelRect> bounds = canvas.scene().textBounds(c);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->h, 40);
  int inside = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      if (red(canvas.pixel(x, y)) < 60) continue;
      EXPECT_GE(y, 30);
      // A box of 40 px from y 30 covers rows 30 to 69.
      EXPECT_LT(y, 70) << "drawn past the box, into the row below";
      ++inside;
    }
  // Without this the loop would also pass on an empty picture.
  EXPECT_GT(inside, 50);
}

TEST_F(BoxedText, ABubbleIsDrawnBehindTheLinesAndHugsThem) {
  DrawCommand c = label("こんにちは", 150, 100, 20, 250, 60, 10);
  c.text.align = HAlign::Right;
  c.text.valign = VAlign::Middle;
  c.text.bubble_color = {0.2f, 0.8f, 0.3f, 1.0f};
  c.text.bubble_radius_px = 8;
  c.text.bubble_pad_x_px = 10;
  c.text.bubble_pad_y_px = 6;
  canvas.drawList({c});
  std::optional<PixelRect> bounds = canvas.scene().textBounds(c);
  ASSERT_TRUE(bounds);
  // Tight: the block is the line's width, right-aligned at the anchor, not the wrap width.
  EXPECT_NEAR(bounds->x + bounds->w, 150, 1);
  EXPECT_LT(bounds->w, 120);
  // The bubble colour is about (51, 204, 77) in bytes; the limits leave room for rounding and turn
  // down the dark text.
  auto isBubble = [&](int x, int y) {
    uint32_t p = canvas.pixel(x, y);
    return green(p) > 180 && red(p) < 80 && blue(p) < 110;
  };
  int bubble_pixels = 0, min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (isBubble(x, y)) {
        ++bubble_pixels;
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
  ASSERT_GT(bubble_pixels, 100);
  EXPECT_NEAR(min_x, bounds->x - 10, 1);
  // The maximum is the last painted column, while x + w is one past the end: with the right edge
  // at 150 and 10 of padding, the bubble ends at column 159.
  EXPECT_NEAR(max_x, bounds->x + bounds->w + 10 - 1, 1);
  EXPECT_NEAR(min_y, bounds->y - 6, 1);
  EXPECT_NEAR(max_y, bounds->y + bounds->h + 6 - 1, 1);
  // The text is drawn over the bubble: dark pixels inside it.
  int dark = 0;
  for (int y = bounds->y; y < bounds->y + bounds->h; ++y)
    for (int x = bounds->x; x < bounds->x + bounds->w; ++x)
      if (green(canvas.pixel(x, y)) < 80) ++dark;
  EXPECT_GT(dark, 20);
}

TEST_F(BoxedText, TheBoxIsPartOfWhatIsCached) {
  DrawCommand free_text = label(kLong, 0, 0, 24, 250, 0, 0);
  DrawCommand boxed = label(kLong, 0, 0, 24, 250, 60, 10);
  const int free_px = canvas.scene().text().get(free_text.text)->font_px;
  const int boxed_px = canvas.scene().text().get(boxed.text)->font_px;
  EXPECT_EQ(free_px, 24);
  EXPECT_LT(boxed_px, 24);
  // The two texts differ only in box and smallest size. A cache key without those would hold one
  // entry and hand the 24 px layout to the boxed text.
  EXPECT_EQ(canvas.scene().text().entries(), 2u);
}

}  // namespace
}  // namespace kaiwa
