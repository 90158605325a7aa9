// The renderer's shortcuts against drawing every command as it is: commands hidden under a
// later opaque rectangle are not drawn, a flat fill partly under one is drawn only around it,
// and a picture drawn at another size than its own comes from a kept stretch. Each must give
// the pixels of the plain drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using testing::SoftwareCanvas;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

DrawCommand clearOf(PixelRect r, Color colour) {
  DrawCommand c;
  c.kind = DrawKind::Clear;
  c.x = static_cast<float>(r.x), c.y = static_cast<float>(r.y);
  c.w = static_cast<float>(r.w), c.h = static_cast<float>(r.h);
  c.color = colour;
  c.clip = r;
  return c;
}

DrawCommand shapeOf(float x, float y, float w, float h, Color colour, PixelRect clip,
                    float radius = 0.0f, float fill = 1.0f) {
  DrawCommand c;
  c.kind = DrawKind::Shape;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.color = colour;
  c.clip = clip;
  c.radius = radius;
  c.fill = fill;
  return c;
}

DrawCommand imageOf(float x, float y, float size, PixelRect clip, Color colour = {1, 1, 1, 1}) {
  DrawCommand c;
  c.kind = DrawKind::Image;
  c.x = x, c.y = y, c.w = size, c.h = size;
  c.color = colour;
  c.texture = "Faces/face_00.png";
  c.clip = clip;
  return c;
}

TEST(DrawShortcuts, ListsWithOpaqueRectanglesDrawTheirPixels) {
  const PixelRect all{0, 0, 200, 160};
  const PixelRect inner{0, 10, 200, 140};  // a letterboxed camera
  const Color red{0.9f, 0.2f, 0.2f, 1}, blue{0.2f, 0.3f, 0.9f, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  const Color see_through{0.1f, 0.8f, 0.1f, 0.5f};
  struct Case {
    const char* what;
    std::vector<DrawCommand> list;
  } cases[] = {
      {"a backdrop over the camera's clear",
       {clearOf(all, {0, 0, 0, 1}), clearOf(inner, grey), shapeOf(-50, -50, 400, 400, blue, inner),
        shapeOf(20, 30, 60, 40, red, inner, 8)}},
      {"a backdrop over the whole output hides the letterbox",
       {shapeOf(10, 10, 50, 50, red, all), shapeOf(0, 0, 200, 160, blue, all)}},
      {"a panel over part of a clear: the clear around it",
       {clearOf(all, grey), shapeOf(30, 40, 100, 50, blue, all), imageOf(60, 50, 40, all)}},
      {"a panel cut by its clip",
       {clearOf(all, grey), shapeOf(0, 0, 200, 160, red, {50, 20, 80, 70})}},
      {"a panel cut by its fill",
       {clearOf(all, grey), shapeOf(0, 0, 200, 160, red, all, 0, 0.35f)}},
      {"a see-through panel hides nothing",
       {clearOf(all, grey), imageOf(20, 20, 60, all), shapeOf(0, 0, 200, 160, see_through, all)}},
      {"a rounded panel hides nothing",
       {clearOf(all, grey), shapeOf(20, 20, 40, 40, red, all),
        shapeOf(0, 0, 200, 160, blue, all, 30)}},
      {"a smaller cover above a larger one",
       {clearOf(all, grey), imageOf(5, 5, 50, all), shapeOf(0, 0, 120, 160, red, all),
        shapeOf(10, 10, 30, 30, blue, all), imageOf(100, 60, 50, all)}},
      {"things above the cover are drawn",
       {clearOf(all, grey), shapeOf(0, 0, 200, 160, blue, all), imageOf(30, 30, 60, all),
        shapeOf(100, 20, 50, 50, see_through, all, 10)}},
      {"a backdrop alone inside a letterbox", {shapeOf(0, 10, 200, 140, blue, inner)}},
      {"a picture under a backdrop shows beside it",
       {clearOf(all, grey), imageOf(-30, -30, 80, all), shapeOf(0, 10, 200, 140, blue, inner)}},
      {"half-pixel edges",
       {clearOf(all, grey), shapeOf(10.5f, 10.5f, 99.4f, 60.6f, red, all),
        shapeOf(0.4f, 0.6f, 199.2f, 158.8f, blue, all)}},
      {"a fill of no whole pixel, its clip past the output, under a backdrop",
       {shapeOf(60, 83.5f, 99, 0, red, {-10, -10, 220, 180}),
        shapeOf(20, 40, 0.2f, 50, red, {-10, -10, 220, 180}), shapeOf(0, 0, 200, 160, blue, all)}},
  };
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  for (const Case& c : cases) {
    SoftwareCanvas shortcuts(200, 160, kResources);
    SoftwareCanvas plain(200, 160, kResources);
    plain.scene().setShortcuts(false);
    // Garbage first, so that whatever is left undrawn shows.
    const std::vector<DrawCommand> garbage{clearOf(all, {0.3f, 0.9f, 0.9f, 1})};
    shortcuts.drawList(garbage);
    plain.drawList(garbage);
    shortcuts.drawList(c.list);
    plain.drawList(c.list);
    EXPECT_EQ(shortcuts.pixels(), plain.pixels()) << c.what;
  }
}

// Faces (128 px) drawn smaller and larger, tinted, see-through, flipped, cut by the clip,
// reaching past the output, over several frames (a size is kept from its second frame on).
TEST(DrawShortcuts, PicturesDrawnAtAnotherSizeGiveTheirPixelsFromAKeptStretch) {
  const PixelRect all{0, 0, 200, 160};
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    DrawCommand picture;
    bool kept;
  } cases[] = {
      {"smaller, inside", imageOf(20, 20, 50.6f, all), true},
      {"larger, inside", imageOf(10, 5, 150, all), true},
      {"tinted and see-through", imageOf(30, 30, 72, all, {0.9f, 0.5f, 0.3f, 0.6f}), true},
      {"past the output's edge", imageOf(-20, 120, 64, all), true},
      {"cut by the clip inside the output", imageOf(20, 20, 80, {30, 40, 100, 50}), false},
      {"at its own size", imageOf(10, 10, 128, all), false},
      {"larger than the output", imageOf(-100, -100, 400, all), false},
  };
  DrawCommand flipped = imageOf(40, 40, 60, all);
  flipped.flip_x = true;
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  for (const Case& c : cases) {
    SoftwareCanvas shortcuts(200, 160, kResources);
    SoftwareCanvas plain(200, 160, kResources);
    plain.scene().setShortcuts(false);
    for (int frame = 0; frame < 3; ++frame) {
      // A mark that grows each frame keeps the layer cache out of it.
      const float mark = 1.0f + static_cast<float>(frame);
      const std::vector<DrawCommand> list{clearOf(all, grey), shapeOf(0, 0, mark, 1, grey, all),
                                          c.picture};
      shortcuts.drawList(list);
      plain.drawList(list);
      ASSERT_EQ(shortcuts.pixels(), plain.pixels()) << c.what << ", frame " << frame;
    }
    EXPECT_EQ(shortcuts.scene().stretches().kept() > 0, c.kept) << c.what;
  }
  SoftwareCanvas shortcuts(200, 160, kResources);
  SoftwareCanvas plain(200, 160, kResources);
  plain.scene().setShortcuts(false);
  for (int frame = 0; frame < 3; ++frame) {
    shortcuts.drawList({clearOf(all, grey), flipped});
    plain.drawList({clearOf(all, grey), flipped});
    ASSERT_EQ(shortcuts.pixels(), plain.pixels()) << "flipped, frame " << frame;
  }
}

// A picture that changes size every frame makes no kept stretch, and the kept ones stay few.
TEST(DrawShortcuts, APulsingPictureKeepsNoStretch) {
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  SoftwareCanvas canvas(200, 160, kResources);
  for (int frame = 0; frame < 200; ++frame)
    canvas.drawList({imageOf(10, 10, 40.0f + static_cast<float>(frame % 90), {0, 0, 200, 160})});
  EXPECT_EQ(canvas.scene().stretches().kept(), 0u);
  EXPECT_LE(canvas.scene().stretches().size(), sdl::StretchCache::kMaxEntries);
}

}  // namespace
}  // namespace kaiwa
