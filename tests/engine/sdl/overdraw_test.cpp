// Commands hidden under a later opaque rectangle are not drawn, and a flat fill partly under
// one is drawn only around it: each list below must give the pixels of drawing every command
// as it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using testing::SoftwareCanvas;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

// The clip is the cleared rectangle itself, so a clear of a letterboxed camera leaves the bars
// outside it alone.
DrawCommand clearOf(PixelRect r, Color colour) {
  DrawCommand c;
  c.kind = DrawKind::Clear;
  c.x = static_cast<float>(r.x), c.y = static_cast<float>(r.y);
  c.w = static_cast<float>(r.w), c.h = static_cast<float>(r.h);
  c.color = colour;
  c.clip = r;
  return c;
}

// The rectangle and the clip are independent, so a shape may reach past what it can paint. With
// the default radius and fill it is a plain full rectangle, the kind that can hide what lies below
// when its colour is opaque.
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

DrawCommand imageOf(float x, float y, float size, PixelRect clip) {
  DrawCommand c;
  c.kind = DrawKind::Image;
  c.x = x, c.y = y, c.w = size, c.h = size;
  c.color = {1, 1, 1, 1};
  c.texture = "Faces/face_00.png";
  c.clip = clip;
  return c;
}

// Draws each list on two canvases, one with the shortcuts and one without, and compares all their
// pixels. The unshortened drawing is the reference, so no expected picture has to be stored.
TEST(Overdraw, ListsWithOpaqueRectanglesDrawTheirPixels) {
  const PixelRect all{0, 0, 200, 160};
  // Rows 10 to 149 of 160, which leaves a bar of 10 rows above and below.
  const PixelRect inner{0, 10, 200, 140};  // a letterboxed camera
  const Color red{0.9f, 0.2f, 0.2f, 1}, blue{0.2f, 0.3f, 0.9f, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  const Color see_through{0.1f, 0.8f, 0.1f, 0.5f};
  // The cases turn on how much a shape really covers. The panel with clip {50, 20, 80, 70} spans
  // the output but paints only columns 50 to 129 and rows 20 to 89, so the grey must survive
  // around it. The last backdrop runs from 0.4 to 199.6 across, so its edges do not fall on whole
  // pixels.
  struct Case {
    const char* what;
    std::vector<DrawCommand> list;
  } cases[] = {
      {"a backdrop over the camera's clear",
       {clearOf(all, {0, 0, 0, 1}), clearOf(inner, grey),
        shapeOf(-50, -50, 400, 400, blue, inner), shapeOf(20, 30, 60, 40, red, inner, 8)}},
      {"a backdrop over the whole output hides the letterbox",
       {shapeOf(10, 10, 50, 50, red, all), shapeOf(0, 0, 200, 160, blue, all)}},
      {"a panel over part of a clear: the clear around it",
       {clearOf(all, grey), shapeOf(30, 40, 100, 50, blue, all), imageOf(60, 50, 40, all)}},
      {"a panel cut by its clip", {clearOf(all, grey), shapeOf(0, 0, 200, 160, red, {50, 20, 80, 70})}},
      {"a panel cut by its fill", {clearOf(all, grey), shapeOf(0, 0, 200, 160, red, all, 0, 0.35f)}},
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
      {"half-pixel edges", {clearOf(all, grey), shapeOf(10.5f, 10.5f, 99.4f, 60.6f, red, all),
                            shapeOf(0.4f, 0.6f, 199.2f, 158.8f, blue, all)}},
  };
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  for (const Case& c : cases) {
    // New canvases for each case, so no pixels or cached state pass from one list to the next.
    SoftwareCanvas shortcuts(200, 160, kResources);
    SoftwareCanvas plain(200, 160, kResources);
    plain.scene().setShortcuts(false);
    // Garbage first, so that whatever is left undrawn shows.
    const std::vector<DrawCommand> garbage{clearOf(all, {0.3f, 0.9f, 0.9f, 1})};
    // Both canvases need the same garbage: a difference at the end can then come only from how the
    // list was drawn.
    shortcuts.drawList(garbage);
    plain.drawList(garbage);
    shortcuts.drawList(c.list);
    plain.drawList(c.list);
    EXPECT_EQ(shortcuts.pixels(), plain.pixels()) << c.what;
  }
}

}  // namespace
}  // namespace kaiwa
