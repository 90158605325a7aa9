// The renderer's shortcuts against drawing every command as it is: commands hidden under a
// later opaque rectangle are not drawn, a flat fill partly under one is drawn only around it,
// a picture drawn at another size than its own comes from a kept stretch, and a frame repaints
// only where its list changed. Each must give the pixels of the plain drawing.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "support/draw_commands.h"
#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using testing::clearOf;
using testing::imageOf;
using testing::labelOf;
using testing::shapeOf;
using testing::SoftwareCanvas;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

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
      // A mark that grows each frame keeps the layer cache out of it, and each frame is drawn
      // whole, so that the picture is drawn every frame rather than left as it was.
      const float mark = 1.0f + static_cast<float>(frame);
      const std::vector<DrawCommand> list{clearOf(all, grey), shapeOf(0, 0, mark, 1, grey, all),
                                          c.picture};
      shortcuts.scene().redrawAll();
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

// Draws each list after the one before, and then back to the first, on two canvases, one
// repainting only what changed and one drawing everything; after each, their pixels must be
// the same.
void expectRepaintsLikeWholeFrames(std::vector<std::vector<DrawCommand>> frames,
                                   const std::string& what) {
  SoftwareCanvas shortcuts(200, 160, kResources);
  SoftwareCanvas plain(200, 160, kResources);
  plain.scene().setShortcuts(false);
  for (size_t f = frames.size() - 1; f-- > 0;) frames.push_back(frames[f]);
  for (size_t f = 0; f < frames.size(); ++f) {
    shortcuts.drawList(frames[f]);
    plain.drawList(frames[f]);
    ASSERT_EQ(shortcuts.pixels(), plain.pixels()) << what << ", frame " << f;
  }
  EXPECT_GE(shortcuts.scene().cacheCounts().repaints, 1) << what;
}

// A frame after the first redraws only around what changed: what was there must go, what is
// new must be whole, and pictures SDL stretches or mirrors must not be cut where the change ends.
TEST(DrawShortcuts, AFrameRepaintedWhereItsListChangedGivesTheWholeFramesPixels) {
  const PixelRect all{0, 0, 200, 160};
  const PixelRect inner{0, 10, 200, 140};
  const Color red{0.9f, 0.2f, 0.2f, 1}, blue{0.2f, 0.3f, 0.9f, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  const Color see_through{0.1f, 0.8f, 0.1f, 0.5f};
  auto backdrop = [&] {
    return std::vector<DrawCommand>{clearOf(all, grey), shapeOf(-5, -5, 210, 170, blue, all),
                                    shapeOf(10, 100, 40, 40, red, all, 10)};
  };
  auto with = [&](std::vector<DrawCommand> more) {
    std::vector<DrawCommand> list = backdrop();
    list.insert(list.end(), more.begin(), more.end());
    return list;
  };
  DrawCommand mirrored = imageOf(60, 20, 70, all);
  mirrored.flip_x = true;
  struct Case {
    const char* what;
    std::vector<std::vector<DrawCommand>> frames;
  } cases[] = {
      {"a shape moving over the backdrop",
       {with({shapeOf(20, 20, 30, 30, red, all)}), with({shapeOf(24, 22, 30, 30, red, all)}),
        with({shapeOf(90, 70, 30, 30, red, all, 6)}), with({})}},
      {"a text growing and shrinking",
       {with({labelOf("あ", 20, 20, all)}), with({labelOf("ああああ", 20, 20, all)}),
        with({labelOf("い", 20, 20, all)}), with({labelOf("いい", 20, 20, all, true)})}},
      {"a bubbled text moving under a panel",
       {with({labelOf("吹き出し", 20, 40, all, true), shapeOf(0, 120, 200, 40, grey, all)}),
        with({labelOf("吹き出し", 20, 30, all, true), shapeOf(0, 120, 200, 40, grey, all)}),
        with({labelOf("吹き出し", 20, 110, all, true), shapeOf(0, 120, 200, 40, grey, all)})}},
      {"a shape passing over a stretched picture",
       {with({imageOf(50, 30, 90, all), shapeOf(40, 40, 10, 10, red, all)}),
        with({imageOf(50, 30, 90, all), shapeOf(70, 40, 10, 10, red, all)}),
        with({imageOf(50, 30, 90, all), shapeOf(100, 60, 10, 10, see_through, all)})}},
      {"a shape passing over a mirrored picture",
       {with({mirrored, shapeOf(50, 30, 12, 12, red, all)}),
        with({mirrored, shapeOf(80, 50, 12, 12, red, all)})}},
      {"a stretched picture moving in and out of its clip",
       {with({imageOf(-40, 10, 70, {20, 0, 160, 160})}),
        with({imageOf(-20, 10, 70, {20, 0, 160, 160})}),
        with({imageOf(150, 10, 70, {20, 0, 160, 160})})}},
      {"a command inserted and taken out in the middle",
       {with({shapeOf(20, 20, 30, 30, red, all), shapeOf(100, 100, 30, 30, red, all)}),
        with({shapeOf(20, 20, 30, 30, red, all), labelOf("間", 60, 60, all),
              shapeOf(100, 100, 30, 30, red, all)}),
        with({shapeOf(20, 20, 30, 30, red, all), shapeOf(100, 100, 30, 30, red, all)})}},
      {"a see-through veil over a changing shape",
       {with({shapeOf(20, 20, 30, 30, red, all), shapeOf(0, 0, 200, 160, see_through, all)}),
        with({shapeOf(30, 20, 30, 30, red, all), shapeOf(0, 0, 200, 160, see_through, all)})}},
      {"a letterboxed camera",
       {{clearOf(all, {0, 0, 0, 1}), clearOf(inner, grey), shapeOf(20, 0, 30, 30, red, inner)},
        {clearOf(all, {0, 0, 0, 1}), clearOf(inner, grey), shapeOf(20, 140, 30, 30, red, inner)}}},
      {"a rounded shape larger than its corners' texture",
       {with({shapeOf(-300, -300, 800, 800, see_through, all, 390), shapeOf(5, 5, 9, 9, red, all)}),
        with({shapeOf(-300, -300, 800, 800, see_through, all, 390),
              shapeOf(9, 5, 9, 9, red, all)})}},
      {"a whole new scene", {with({shapeOf(20, 20, 30, 30, red, all)}), {clearOf(all, red)}}},
  };
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  for (const Case& c : cases) expectRepaintsLikeWholeFrames(c.frames, c.what);
}

// Random changes of a scene of every kind of command, many frames in a row.
TEST(DrawShortcuts, RandomChangesRepaintedFrameAfterFrameGiveTheWholeFramesPixels) {
  if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  const PixelRect all{0, 0, 200, 160};
  std::mt19937 random(7);
  auto between = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const char* texts[] = {"あ", "会話", "ちょっと待ってて", "Hi"};
  auto any = [&]() -> DrawCommand {
    const PixelRect clip = random() % 3 == 0 ? PixelRect{30, 20, 140, 110} : all;
    const Color colour{between(0, 1), between(0, 1), between(0, 1),
                       random() % 2 ? 1.0f : between(0.2f, 0.9f)};
    switch (random() % 4) {
      case 0:
        return shapeOf(between(-30, 190), between(-30, 150), between(1, 90), between(1, 70), colour,
                       clip, random() % 2 ? between(0, 20) : 0.0f);
      case 1: {
        DrawCommand c = imageOf(between(-40, 180), between(-40, 140), between(20, 140), clip);
        c.flip_x = random() % 4 == 0;
        return c;
      }
      case 2:
        return labelOf(texts[random() % 4], between(-20, 180), between(-10, 150), clip,
                       random() % 2 == 0);
      default:
        return clearOf(
            {static_cast<int>(between(0, 150)), static_cast<int>(between(0, 120)), 50, 40}, colour);
    }
  };
  std::vector<DrawCommand> scene{clearOf(all, {0.5f, 0.5f, 0.5f, 1})};
  for (int i = 0; i < 12; ++i) scene.push_back(any());
  std::vector<std::vector<DrawCommand>> frames{scene};
  for (int f = 0; f < 150; ++f) {
    const size_t at = 1 + random() % (scene.size() - 1);
    switch (random() % 4) {
      case 0:
        scene[at] = any();
        break;
      case 1:
        scene[at].x += between(-8, 8), scene[at].y += between(-8, 8);
        break;
      case 2:
        if (scene.size() > 4) scene.erase(scene.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        scene.insert(scene.begin() + static_cast<std::ptrdiff_t>(at), any());
    }
    frames.push_back(scene);
  }
  expectRepaintsLikeWholeFrames(frames, "random changes");
}

}  // namespace
}  // namespace kaiwa
