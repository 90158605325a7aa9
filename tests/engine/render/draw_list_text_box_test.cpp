// A label's box, bubble and anchor offset in the draw list: given in local units, they reach
// the back end in pixels, scaled like the font.

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

TEST(DrawListTextBox, BoxBubbleAndOffsetAreScaledToPixels) {
  testing::TestWorld tw;
  tw.world().createRoot("Main Camera").addComponent<Camera>();  // 5 half height: 80 px a unit
  GameObject& o = tw.world().createRoot("label");
  o.setLocalPosition({1.0f, 0.0f});
  o.setLocalScale({0.5f, 0.5f});
  TextLabel& t = o.addComponent<TextLabel>();
  t.text = "はい";
  t.font_size = 0.5f;
  t.offset = {0.0f, 2.0f};
  t.max_height = 1.0f;
  t.min_font_size = 0.25f;
  t.bubble_color = {1, 0, 0, 1};
  t.bubble_radius = 0.5f;
  t.bubble_padding = {0.25f, 0.125f};
  const auto list = buildDrawList(tw.world(), {450, 800});
  ASSERT_EQ(list.size(), 2u);
  const DrawCommand& c = list[1];
  EXPECT_FLOAT_EQ(c.x, 225.0f + 80.0f);
  EXPECT_FLOAT_EQ(c.y, 400.0f - 80.0f);  // the offset is scaled by the object's scale too
  EXPECT_EQ(c.text.font_px, 20);
  EXPECT_FLOAT_EQ(c.text.max_h_px, 40.0f);
  EXPECT_EQ(c.text.min_font_px, 10);
  EXPECT_TRUE(c.text.bubbled());
  EXPECT_FLOAT_EQ(c.text.bubble_radius_px, 20.0f);
  EXPECT_FLOAT_EQ(c.text.bubble_pad_x_px, 10.0f);
  EXPECT_FLOAT_EQ(c.text.bubble_pad_y_px, 5.0f);
}

TEST(DrawListTextBox, APlainLabelHasNoBoxAndNoBubble) {
  testing::TestWorld tw;
  tw.world().createRoot("Main Camera").addComponent<Camera>();
  TextLabel& t = tw.world().createRoot("label").addComponent<TextLabel>();
  t.text = "はい";
  t.min_font_size = 10.0f;  // no box: nothing to shrink into
  const auto list = buildDrawList(tw.world(), {450, 800});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].text.max_h_px, 0.0f);
  EXPECT_EQ(list[1].text.min_font_px, 0);
  EXPECT_FALSE(list[1].text.bubbled());
}

}  // namespace
}  // namespace kaiwa
