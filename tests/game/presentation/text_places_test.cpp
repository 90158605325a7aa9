// Where the data file's texts are drawn, in pixels of a window, read from the shipped templates.

#include "game/presentation/text_places.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

// Reads the text styles out of the shipped templates for several window sizes and checks that font
// size, wrap width and height limit all follow one picture scale. A second read from a folder that
// does not exist checks the failure path, where the result holds an error text in place of the
// styles.
TEST(TextPlaces, ScaleTheShippedLabelsToTheWindowTheyAreShownIn) {
  struct Case {
    Vec2 window;
    float scale;  // window pixels per design pixel (640 x 1136, letterboxed)
  };
  for (const Case& c : {Case{{450, 800}, 800.0f / 1136.0f}, Case{{400, 866}, 400.0f / 640.0f},
                        Case{{640, 1136}, 1.0f}}) {
    SCOPED_TRACE(c.window.x);
    TextPlacesResult r = TextPlaces::read(testing::contentResources(), c.window);
    ASSERT_TRUE(r.places) << r.error;
    // The smaller ratio lets the whole design picture fit. A 450 x 800 window gives 0.7031 by
    // width and 0.7042 by height, so width decides and 24 design pixels become 16.875, rounded to
    // 17.
    const float picture_scale = std::min(c.window.x / 640.0f, c.window.y / 1136.0f);
    for (TextPlace side : {TextPlace::LeftMessage, TextPlace::RightMessage}) {
      const TextStyle& s = r.places->style(side);
      EXPECT_EQ(s.font_px, std::lround(24 * picture_scale));
      EXPECT_NEAR(s.wrap_px, 452 * picture_scale, 0.01);
      EXPECT_NEAR(s.max_h_px, 72 * picture_scale, 0.01);
    }
    EXPECT_GT(r.places->style(TextPlace::Candidate).max_h_px, 0.0f);
    EXPECT_GT(r.places->style(TextPlace::Hint).wrap_px, 0.0f);
    EXPECT_EQ(r.places->style(TextPlace::Hint).max_h_px, 0.0f);
  }
}

TEST(TextPlaces, MissingContentIsNamed) {
  TextPlacesResult r = TextPlaces::read("/nonexistent-kaiwa-resources", {450, 800});
  EXPECT_FALSE(r.places);
  EXPECT_NE(r.error.find("Main.json"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace kaiwa::game
