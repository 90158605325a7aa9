// The demo scene drawn by the sdl back end's scene renderer into a software surface: the
// picture has the window's size, the paragraph's text stays inside its panel, nothing of the
// list leaks out of the scroll view's clip, scrolling moves the rows, and the bar is filled
// to its fraction. Set KAIWA_TEST_PICTURES to a folder to keep the pictures for a look.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/scroll_view.h"
#include "engine/render/drawables.h"
#include "support/software_canvas.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::SoftwareCanvas;
using testing::TestWorld;

// Each test loads the demo scene, draws it into a 450x800 canvas and judges it by its pixels or
// its logs. To find what one object paints, two pictures are taken with only that object changed,
// and compare() counts the differing pixels and those outside the rectangle screenRect() works out
// from the object and the camera. SetUp runs one frame of the world; after that the tests change
// components directly and draw again.
const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

void keep(const SoftwareCanvas& canvas, const std::string& name) {
  if (const char* dir = std::getenv("KAIWA_TEST_PICTURES"))
    canvas.savePng(std::string(dir) + "/" + name + ".png");
}

// The screen rectangle of the object's sprite or clip, through the demo's camera.
PixelRect screenRect(World& world, const std::string& path, Vec2 size, Vec2 screen) {
  GameObject* o = world.find(path);
  EXPECT_NE(o, nullptr) << path;
  auto* camera = world.findComponent<Camera>("System/Main Camera");
  Vec2 scale = o->worldScale();
  Vec2 c = o->worldPosition();
  // The position is taken as the object's centre, and world y runs up while screen y runs down, so
  // the top left corner has the larger y. A 600x290 object at the origin with scale 1 has its
  // corners at (-300, 145) and (300, -145).
  Vec2 tl = camera->worldToScreen({c.x - size.x * scale.x / 2, c.y + size.y * scale.y / 2}, screen);
  Vec2 br = camera->worldToScreen({c.x + size.x * scale.x / 2, c.y - size.y * scale.y / 2}, screen);
  return pixelRect(tl.x, tl.y, br.x - tl.x, br.y - tl.y);
}

// Pixels that differ between two pictures, and whether all of them lie inside `inside`.
struct Difference {
  int count = 0;
  // Part of count, not in addition to it.
  int outside = 0;
};
// Both pictures must have the same size, since one index walks through the two, and width must be
// theirs.
Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                   PixelRect inside) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++d.count;
    // Pixels are stored row by row: at width 450, index 1000 is x 100 in row 2.
    int x = static_cast<int>(i % static_cast<size_t>(width));
    int y = static_cast<int>(i / static_cast<size_t>(width));
    if (x < inside.x || y < inside.y || x >= inside.x + inside.w || y >= inside.y + inside.h)
      ++d.outside;
  }
  return d;
}

class DemoPicture : public ::testing::Test {
 protected:
  // The load result is only kept here, because a fatal gtest assertion can't be used in a
  // constructor; SetUp checks it.
  DemoPicture() : tw({.resource_root = kResources}), canvas(450, 800, kResources) {
    loaded = tw.world().loadScene("Scenes/Demo");
  }
  void SetUp() override {
    ASSERT_TRUE(loaded);
    if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
    tw.run().frames(1);
  }
  World& world() { return tw.world(); }
  // Must equal the canvas size, or screenRect() gives rectangles that don't match the pixels.
  Vec2 screen() const { return {450.0f, 800.0f}; }

  TestWorld tw;
  SoftwareCanvas canvas;
  bool loaded = false;
};

TEST_F(DemoPicture, LoadsWithoutComplaintsAndHasTheWindowSize) {
  // Any line in the log fails the test. This one covers loading and the first frame; the canvas
  // has its own log, read after drawing.
  for (const std::string& line : tw.log().lines()) ADD_FAILURE() << line;
  canvas.draw(world());
  keep(canvas, "demo");
  EXPECT_EQ(canvas.width(), 450);
  EXPECT_EQ(canvas.height(), 800);
  for (const std::string& line : canvas.log().lines()) ADD_FAILURE() << line;
}

TEST_F(DemoPicture, TheParagraphsTextStaysInsideItsPanel) {
  // The comma draws first and then copies the pixels, so the next draw can't change this picture.
  const std::vector<uint32_t> with = (canvas.draw(world()), canvas.pixels());
  auto* text = world().findComponent<TextLabel>("Demo/Paragraph/Text");
  ASSERT_NE(text, nullptr);
  // Only the string goes; the panel stays, so the two pictures differ just where the text was.
  text->text.clear();
  const std::vector<uint32_t> without = (canvas.draw(world()), canvas.pixels());

  PixelRect panel = screenRect(world(), "Demo/Paragraph", {600, 290}, screen());
  Difference d = compare(with, without, 450, panel);
  // A text that draws nothing would also have no pixels outside, so a minimum is asked for first.
  EXPECT_GT(d.count, 2000) << "the paragraph draws its text";
  EXPECT_EQ(d.outside, 0);
}

TEST_F(DemoPicture, NothingOfTheListIsDrawnOutsideTheScrollViewsClip) {
  PixelRect view = screenRect(world(), "Demo/Scroll View", {600, 360}, screen());
  auto* scroll = world().findComponent<ScrollView>("Demo/Scroll View");
  ASSERT_NE(scroll, nullptr);
  GameObject* content = world().find("Demo/Scroll View/Content");
  // The start, the end and a place between: 1234 is 13 * 90 + 64, so the view's edges cut through
  // rows there.
  for (float position : {0.0f, 1234.0f, scroll->maxScroll()}) {
    scroll->setScrollPosition(position);
    content->setActive(true);
    const std::vector<uint32_t> with = (canvas.draw(world()), canvas.pixels());
    // The content is switched off rather than the scroll view, so the view itself is in both
    // pictures.
    content->setActive(false);
    const std::vector<uint32_t> without = (canvas.draw(world()), canvas.pixels());
    Difference d = compare(with, without, 450, view);
    EXPECT_GT(d.count, 20000) << "rows are drawn at scroll position " << position;
    EXPECT_EQ(d.outside, 0) << "at scroll position " << position;
  }
  content->setActive(true);
}

TEST_F(DemoPicture, ScrollingMovesTheRowsUnderTheViewport) {
  auto* scroll = world().findComponent<ScrollView>("Demo/Scroll View");
  // The content's height less the view's: 4500 - 360 = 4140.
  EXPECT_FLOAT_EQ(scroll->maxScroll(), 50 * 90 - 360);
  const std::vector<uint32_t> top = (canvas.draw(world()), canvas.pixels());
  scroll->setScrollPosition(scroll->maxScroll());
  const std::vector<uint32_t> bottom = (canvas.draw(world()), canvas.pixels());
  keep(canvas, "demo_scrolled");
  PixelRect view = screenRect(world(), "Demo/Scroll View", {600, 360}, screen());
  Difference d = compare(top, bottom, 450, view);
  EXPECT_GT(d.count, 5000);
  EXPECT_EQ(d.outside, 0);
}

TEST_F(DemoPicture, TheBarIsFilledToItsFraction) {
  canvas.draw(world());
  auto* fill = world().findComponent<UIImage>("Demo/Bar/Fill");
  ASSERT_NE(fill, nullptr);
  PixelRect bar = screenRect(world(), "Demo/Bar/Fill", fill->size, screen());
  const int y = bar.y + bar.h / 2;
  // The fill's colour is sampled a quarter of the way in, so the scene's fill must reach past that
  // point.
  const uint32_t accent = canvas.pixel(bar.x + bar.w / 4, y);
  int filled = 0;
  for (int x = bar.x; x < bar.x + bar.w; ++x) filled += canvas.pixel(x, y) == accent;
  EXPECT_NEAR(filled, fill->fill_amount * static_cast<float>(bar.w), 2.0);
  // Everything filled is one run from the left edge.
  EXPECT_EQ(canvas.pixel(bar.x + filled - 1, y), accent);
  // One column is left out for a blended edge: with 100 filled, column 99 must match and column
  // 101 must not.
  EXPECT_NE(canvas.pixel(bar.x + filled + 1, y), accent);
}

}  // namespace
}  // namespace kaiwa
