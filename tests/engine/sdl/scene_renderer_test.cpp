// Pixel tests of the scene renderer on SDL's software renderer: rounded corners, tint, fill,
// clip, textures loaded once, and text (cached, aligned, broken into lines, robust to any
// input). Commands are written by hand here; the demo test draws a whole world.

#include "engine/sdl/scene_renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using sdl::RenderedText;
using sdl::TextLine;
using testing::blue;
using testing::green;
using testing::red;
using testing::SoftwareCanvas;

// The clip is the whole 200 x 200 canvas of the fixture below. On a larger canvas the caller must
// replace it, as the corner test does, or the shape is cut off at 200.
DrawCommand shape(float x, float y, float w, float h, Color color, float radius = 0.0f) {
  DrawCommand c;
  c.kind = DrawKind::Shape;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.color = color;
  c.radius = radius;
  c.clip = {0, 0, 200, 200};
  return c;
}

// The colour is written twice, to the text and to the command, so a test that fades a text has to
// change the alpha in both. The clip is the fixture's canvas, as for shapes.
DrawCommand text(std::string s, float x, float y, int px = 20, HAlign align = HAlign::Left,
                 float wrap = 0.0f) {
  DrawCommand c;
  c.kind = DrawKind::Text;
  c.x = x, c.y = y;
  c.text.text = std::move(s);
  c.text.font_px = px;
  c.text.color = {1.0f, 1.0f, 1.0f, 1.0f};
  c.text.align = align;
  c.text.wrap_px = wrap;
  c.color = c.text.color;
  c.clip = {0, 0, 200, 200};
  return c;
}

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Pixels brighter than the black background, and their bounding box.
struct Lit {
  int count = 0;
  // The box starts inside out, so the first lit pixel sets all four sides. With nothing lit it
  // stays that way, min at 1048576 and max at -1, so check the count before trusting the box.
  int min_x = 1 << 20, min_y = 1 << 20, max_x = -1, max_y = -1;
};
// A threshold of 1 counts every pixel that is not pure black. Higher ones leave out the faint
// anti-aliased rims of glyphs.
Lit lit(const SoftwareCanvas& canvas, int threshold = 40) {
  Lit l;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = canvas.pixel(x, y);
      // The brightest channel decides, so that pure red or pure blue counts as lit just as white
      // does.
      if (std::max({red(p), green(p), blue(p)}) < threshold) continue;
      ++l.count;
      l.min_x = std::min(l.min_x, x), l.max_x = std::max(l.max_x, x);
      l.min_y = std::min(l.min_y, y), l.max_y = std::max(l.max_y, y);
    }
  return l;
}

// The process id in the directory's name keeps test processes running side by side apart. Tests in
// one process share the path, and each removes it at its end, so no picture carries over to the
// next.
class SceneRendererTest : public ::testing::Test {
 protected:
  SceneRendererTest()
      : dir(std::filesystem::temp_directory_path() / ("kaiwa-scene-" + std::to_string(::getpid()))),
        canvas(200, 200, dir.string()) {
    std::filesystem::create_directories(dir);
  }
  ~SceneRendererTest() override { std::filesystem::remove_all(dir); }

  // A 4 x 2 PNG: left half red, right half blue, or all white.
  void writePicture(const std::string& name, bool halves) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    // The pitch is in bytes and the pixels are four bytes each, hence the division: with a pitch
    // of 16, pixel 2 of row 1 is at index 16 / 4 + 2 = 6.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = !halves ? 0xFFFFFFFFu
                                                                : x < 2 ? 0xFFFF0000u
                                                                        : 0xFF0000FFu;
    ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  // The 4 x 2 picture is stretched to 200 x 100, so each of its pixels covers 50 x 50 on the
  // canvas and the halves meet at x = 100.
  DrawCommand image(const std::string& name, Color tint = kWhite) {
    DrawCommand c = shape(0, 0, 200, 100, tint);
    c.kind = DrawKind::Image;
    c.texture = name;
    return c;
  }
  void needFont() {
    if (!testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  }

  // Must stay declared before the canvas: members are built in the order of declaration, and the
  // canvas is given this path.
  std::filesystem::path dir;
  SoftwareCanvas canvas;
};

TEST_F(SceneRendererTest, RoundedCornersAreCutAndTheirEdgesAntiAliased) {
  canvas.drawList({shape(50, 50, 100, 100, kWhite, 30)});
  // With radius 30 the corner's circle is centred on (80, 80). The centre of pixel (50, 50) is
  // 29.5 * sqrt(2), about 41.7, away from it, well outside the circle.
  EXPECT_EQ(red(canvas.pixel(50, 50)), 0) << "the corner itself is cut away";
  EXPECT_EQ(red(canvas.pixel(100, 100)), 255);
  // Row 100 lies between the corner squares, which end at y = 80 and begin again at y = 120, so
  // the left and right columns are full there.
  EXPECT_EQ(red(canvas.pixel(50, 100)), 255) << "straight edges are solid";
  EXPECT_EQ(red(canvas.pixel(149, 100)), 255);
  // Along the corner's diagonal the coverage goes from none to full through partial values.
  int partial = 0;
  // Only i = 8 is on the smooth edge by the distance rule of the next test: 21.5 * sqrt(2) is
  // 30.41, which gives a coverage of 0.09, about 24 of 255. That is why one partial value is
  // enough.
  for (int i = 0; i < 30; ++i) {
    int v = red(canvas.pixel(50 + i, 50 + i));
    partial += v > 10 && v < 245;
  }
  EXPECT_GE(partial, 1);
  // The four corners are mirror images of each other.
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) {
      // The shape covers pixels 50 to 149, so the mirror of 50 + i is 149 - i.
      int tl = red(canvas.pixel(50 + i, 50 + j));
      EXPECT_EQ(tl, red(canvas.pixel(149 - i, 50 + j)));
      EXPECT_EQ(tl, red(canvas.pixel(50 + i, 149 - j)));
      EXPECT_EQ(tl, red(canvas.pixel(149 - i, 149 - j)));
    }
}

// Each corner pixel's coverage is exactly that of the disc through the pixel's centre, one
// pixel of smooth edge, rounded to the nearest step, in all four corners: the smallest radii,
// one of each parity and the largest drawn at its own size. The expected square is blended
// onto black by the same renderer, so that both go through SDL's rounding of the blend.
TEST(SceneRendererCorners, EveryCornerPixelHasTheCoverageOfItsDistanceToTheCircle) {
  // The largest radius, 256, makes a square of 516, which still fits.
  SoftwareCanvas canvas(520, 520);
  for (int r : {1, 2, 3, 4, 7, 30, 97, 128, 255, 256}) {
    SCOPED_TRACE("radius " + std::to_string(r));
    // The four extra pixels keep the corners apart and the radius below half the side, so that it
    // is not cut down as a pill's would be.
    const int side = 2 * r + 4;
    DrawCommand c = shape(0, 0, static_cast<float>(side), static_cast<float>(side), kWhite,
                          static_cast<float>(r));
    // The helper's clip of 200 would cut the squares from radius 128 on, whose side is 260.
    c.clip = {0, 0, canvas.width(), canvas.height()};
    canvas.drawList({c});
    // Copied out now, because the expected square is drawn over the same canvas below.
    std::vector<int> drawn;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) drawn.push_back(red(canvas.pixel(x, y)));

    SDL_Surface* expected =
        SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(expected, nullptr);
    const float fr = static_cast<float>(r);
    const int far = side - 1;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Measured from the nearest corner's inner point; the cross between them is full.
        const int cx = std::min(x, far - x), cy = std::min(y, far - y);
        float coverage = 1.0f;
        if (cx < r && cy < r) {
          const float dx = fr - (static_cast<float>(cx) + 0.5f);
          const float dy = fr - (static_cast<float>(cy) + 0.5f);
          // The added half puts half coverage on the circle itself, full at r - 0.5 and none at r
          // + 0.5. For radius 1 the corner pixel is 0.707 from the centre, so its coverage is
          // 0.793 and its alpha 202.
          coverage = std::clamp(fr - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
        }
        const auto alpha = static_cast<uint32_t>(std::lround(coverage * 255.0f));
        static_cast<uint32_t*>(expected->pixels)[y * expected->pitch / 4 + x] =
            (alpha << 24) | 0x00FFFFFFu;
      }
    SDL_Renderer* renderer = canvas.renderer();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, expected);
    SDL_FreeSurface(expected);
    ASSERT_NE(texture, nullptr);
    // Blending turns the alpha into grey over black. Copied without it, the white of the pixels
    // would show at full strength everywhere.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // A clip set by the drawing above would also cut the copy of the expected square.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect square{0, 0, side, side};
    SDL_RenderCopy(renderer, texture, nullptr, &square);
    // SDL queues render calls. The copy has to be carried out before the pixels are read back.
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);

    int wrong = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int got = drawn[static_cast<size_t>(y * side + x)], want = red(canvas.pixel(x, y));
        // Every mismatch is counted, but only the first four of a radius are printed, so a broken
        // corner does not flood the output.
        if (got != want && ++wrong <= 4)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << got << ", not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(SceneRendererTest, ARadiusLargerThanHalfTheShapeMakesAPill) {
  // The radius is held to half the shorter side, 20 here. The left cap is then centred on (40,
  // 100), the corner (20, 80) is cut away, and the top edge is straight at x = 100.
  canvas.drawList({shape(20, 80, 160, 40, kWhite, 500)});
  EXPECT_EQ(red(canvas.pixel(20, 80)), 0);
  EXPECT_EQ(red(canvas.pixel(100, 80)), 255);
  EXPECT_EQ(red(canvas.pixel(40, 100)), 255);
}

TEST_F(SceneRendererTest, AShapeOrBubbleCoveringNoWholePixelDrawsNothing) {
  needFont();
  DrawCommand flat_box = text("はい", 20, 20, 20);
  flat_box.text.max_h_px = 0.5f;  // a box less than a pixel tall: the block and bubble are flat
  flat_box.text.bubble_color = {1, 0, 0, 1};
  // Neither size nor position may be rounded up into a hairline: 20.6 + 0.3 ends at 20.9, so both
  // edges round to 21 and nothing lies between them. The threshold of 1 below would catch even a
  // faint line.
  const DrawCommand cases[] = {shape(20, 83.5f, 99, 0, kWhite), shape(20, 20, 0.2f, 50, kWhite),
                               shape(20, 20.6f, 50, 0.3f, kWhite, 4), flat_box};
  for (const DrawCommand& c : cases) {
    canvas.drawList({c});
    EXPECT_EQ(lit(canvas, 1).count, 0) << c.x << ", " << c.y << ", " << c.w << " x " << c.h;
  }
}

TEST_F(SceneRendererTest, TransparentShapesBlendOverWhatIsBelow) {
  // The list is painted in order, red over blue. Half of 255 is 127.5, and the tolerance of 2
  // leaves the rounding to SDL. Pixel (150, 150) is outside the red square and keeps its full
  // blue.
  canvas.drawList({shape(0, 0, 200, 200, {0, 0, 1, 1}), shape(0, 0, 100, 100, {1, 0, 0, 0.5f})});
  uint32_t p = canvas.pixel(50, 50);
  EXPECT_NEAR(red(p), 128, 2);
  EXPECT_NEAR(blue(p), 127, 2);
  EXPECT_EQ(blue(canvas.pixel(150, 150)), 255);
}

TEST_F(SceneRendererTest, AFillAmountShowsTheLeftPartOnly) {
  DrawCommand bar = shape(0, 90, 200, 20, kWhite, 10);
  // A quarter of 200 is 50, so columns 0 to 49 show. Column 49 solid next to a black 50 means that
  // the cut is straight: the rounding belongs to the whole bar, not to the filled part.
  bar.fill = 0.25f;
  canvas.drawList({bar});
  EXPECT_EQ(red(canvas.pixel(40, 100)), 255);
  EXPECT_EQ(red(canvas.pixel(49, 100)), 255);
  EXPECT_EQ(red(canvas.pixel(50, 100)), 0);
}

TEST_F(SceneRendererTest, NothingIsDrawnOutsideTheClip) {
  DrawCommand big = shape(0, 0, 200, 200, kWhite);
  big.clip = {10, 20, 30, 40};
  canvas.drawList({big});
  Lit l = lit(canvas);
  // The clip is x, y, width and height. The exact count together with the smallest x and y pins
  // the lit area to that rectangle.
  EXPECT_EQ(l.count, 30 * 40);
  EXPECT_EQ(l.min_x, 10);
  EXPECT_EQ(l.min_y, 20);
}

TEST_F(SceneRendererTest, TexturesAreTintedFlippedAndLoadedOnce) {
  writePicture("white.png", false);
  writePicture("halves.png", true);
  canvas.drawList({image("white.png", {0, 1, 0, 1})});
  EXPECT_EQ(canvas.pixel(100, 50), 0xFF00FF00u);

  DrawCommand flipped = image("halves.png");
  flipped.flip_x = true;
  canvas.drawList({image("halves.png"), image("white.png")});
  canvas.drawList({flipped});
  EXPECT_EQ(blue(canvas.pixel(10, 50)), 255);
  EXPECT_EQ(red(canvas.pixel(190, 50)), 255);
  // Two files, though they were asked for four times over three lists. The tint and the flip are
  // applied when drawing and need no copy of their own.
  EXPECT_EQ(canvas.scene().textures().loads(), 2u);
}

// SDL stretches a copy that reaches past the output into a surface as large as the whole copy:
// millions of pixels across took gigabytes and crashed inside SDL.
TEST_F(SceneRendererTest, APictureScaledFarPastTheOutputIsLeftOutAndLoggedOnce) {
  writePicture("halves.png", true);
  struct Case {
    // The second case starts at x = 189, inside the output, so it cannot be left out merely for
    // being off the canvas. The first also reaches past both sides, from -200 to 400, yet must be
    // drawn.
    const char* what;
    float x, y, w, h;
    bool drawn;
  } cases[] = {
      {"three outputs wide", -200.0f, 0.0f, 600.0f, 200.0f, true},
      {"millions of pixels wide", 189.0f, 70.0f, 1.0e8f, 145.0f, false},
      {"past the clamp", -1.0e9f, -1.0e9f, 1.0e10f, 1.0e10f, false},
  };
  for (const Case& c : cases) {
    DrawCommand picture = image("halves.png");
    picture.x = c.x, picture.y = c.y, picture.w = c.w, picture.h = c.h;
    for (int frame = 0; frame < 2; ++frame) canvas.drawList({picture});
    EXPECT_EQ(lit(canvas).count > 0, c.drawn) << c.what;
  }
  // Two cases left out over two frames each are four refusals of the same picture, for one line in
  // the log.
  EXPECT_EQ(canvas.log().count("render: halves.png drawn"), 1u);
}

TEST_F(SceneRendererTest, AMissingOrRefusedTextureIsLoggedOnceAndDrawsNothing) {
  for (int frame = 0; frame < 3; ++frame)
    canvas.drawList({image("nope.png"), image("../outside.png")});
  EXPECT_EQ(lit(canvas).count, 0);
  EXPECT_EQ(canvas.log().count("texture: cannot load nope.png"), 1u);
  EXPECT_EQ(canvas.log().count("texture: refused path '../outside.png'"), 1u);
}

TEST_F(SceneRendererTest, ReclaimingDropsTexturesNoCommandUses) {
  writePicture("white.png", false);
  writePicture("halves.png", true);
  canvas.drawList({image("white.png"), image("halves.png")});
  // The list names what is still in use; any texture not in it goes. The load count after the next
  // draw tells which one was dropped: two loads at first, and one more for the halves alone.
  canvas.scene().reclaim({image("white.png")});
  EXPECT_EQ(canvas.scene().textures().size(), 1u);
  canvas.drawList({image("white.png"), image("halves.png")});
  EXPECT_EQ(canvas.scene().textures().loads(), 3u);
}

TEST_F(SceneRendererTest, TextIsDrawnInsideItsBoundsAndRenderedOnlyWhenItChanges) {
  needFont();
  DrawCommand t = text("日本語のテキスト", 10, 10);
  for (int frame = 0; frame < 3; ++frame) canvas.drawList({t});
  Lit l = lit(canvas);
  std::optional<PixelRect> bounds = canvas.scene().textBounds(t);
  ASSERT_TRUE(bounds);
  EXPECT_GT(l.count, 100);
  EXPECT_GE(l.min_x, bounds->x);
  EXPECT_GE(l.min_y, bounds->y);
  // The largest lit x is a pixel's own index while x + w is one past the box, hence strictly less,
  // unlike the checks of the left and top.
  EXPECT_LT(l.max_x, bounds->x + bounds->w);
  EXPECT_LT(l.max_y, bounds->y + bounds->h);
  EXPECT_EQ(canvas.scene().text().renders(), 1u);

  t.color.a = t.text.color.a = 0.5f;  // a fade: drawn fainter, rendered no more
  canvas.drawList({t});
  EXPECT_EQ(canvas.scene().text().renders(), 1u);
  // White at half alpha over black comes to about 128, so hardly a pixel should still reach 200.
  EXPECT_LT(lit(canvas, 200).count, l.count / 4);

  t.text.color.r = 0.0f;  // a new colour and a new text are new pictures
  canvas.drawList({t});
  t.text.text = "別のテキスト";
  canvas.drawList({t});
  EXPECT_EQ(canvas.scene().text().renders(), 3u);
}

TEST_F(SceneRendererTest, AnEmptyTextDrawsNothing) {
  needFont();
  canvas.drawList({text("", 10, 10)});
  EXPECT_EQ(lit(canvas).count, 0);
  EXPECT_FALSE(canvas.scene().textBounds(text("", 10, 10)));
  EXPECT_EQ(canvas.scene().text().renders(), 0u);
}

TEST_F(SceneRendererTest, AlignmentPutsTheAnchorAtTheLeftCentreOrRightOfEachLine) {
  needFont();
  for (HAlign align : {HAlign::Left, HAlign::Center, HAlign::Right}) {
    // Glyphs have a little empty space at their sides, so the ink is only near the anchor and the
    // checks allow a few pixels. The threshold of 100 keeps faint rims from shifting the box.
    canvas.drawList({text("アイウ", 100, 80, 24, align)});
    Lit l = lit(canvas, 100);
    ASSERT_GT(l.count, 0);
    if (align == HAlign::Left) {
      EXPECT_NEAR(l.min_x, 100, 4);
    } else if (align == HAlign::Right) {
      EXPECT_NEAR(l.max_x, 100, 4);
    } else {
      EXPECT_NEAR((l.min_x + l.max_x) / 2, 100, 3);
    }
  }
}

TEST_F(SceneRendererTest, ExplicitBreaksAndTheWrapWidthMakeLinesThatStayInside) {
  needFont();
  const RenderedText* two = canvas.scene().text().get(text("一行目\n二行目", 0, 0).text);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->lines.size(), 2u);
  // Two breaks in a row keep the empty line between them as a line of its own.
  const RenderedText* blank = canvas.scene().text().get(text("上\n\n下", 0, 0).text);
  EXPECT_EQ(blank->lines.size(), 3u);

  // The text has 33 characters. At about 18 pixels each they take some 594, nearly five times the
  // width of 120, so asking for four lines leaves room for differences between fonts.
  DrawCommand wrapped = text("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
                             20, 10, 18, HAlign::Left, 120);
  const RenderedText* many = canvas.scene().text().get(wrapped.text);
  ASSERT_NE(many, nullptr);
  EXPECT_GE(many->lines.size(), 4u);
  for (const TextLine& line : many->lines) EXPECT_LE(line.w, 120);
  canvas.drawList({wrapped});
  Lit l = lit(canvas);
  EXPECT_GE(l.min_x, 20);
  EXPECT_LE(l.max_x, 20 + 120);
}

TEST_F(SceneRendererTest, BadBytesAndCharactersTheFontLacksStillDrawSomething) {
  needFont();
  // The NUL case gives its length, because a string built from the pointer alone would end after
  // the first letter.
  const std::string cases[] = {
      "\xE3\x81",              // a cut-off hiragana
      "ok\xFF\xFEok",          // bytes no UTF-8 has
      "\xED\xA0\x80",          // a surrogate
      "\xF0\x93\x80\x80",      // an Egyptian hieroglyph: not in the font
      std::string("a\0b", 3),  // an embedded NUL
      "\t\t",                  // only tabs: a blank line
  };
  for (const std::string& s : cases) {
    canvas.drawList({text(s, 10, 10)});
    if (s == "\t\t") {
      EXPECT_EQ(lit(canvas).count, 0);
      continue;
    }
    EXPECT_GT(lit(canvas).count, 10) << "for bytes of length " << s.size();
  }
}

TEST_F(SceneRendererTest, HostileTextsAreDrawnWithBoundedWork) {
  needFont();
  std::string long_line(200000, 'W');
  std::string many_lines;
  for (int i = 0; i < 5000; ++i) many_lines += "行\n";
  DrawCommand packed = text(many_lines, 0, 0, 20);
  packed.text.line_spacing = 0.0f;  // every line on the first: no depth limit applies
  // The 200000 letters and the 5000 lines are both far over the limits checked below, so they must
  // be cut short. A wrap width of one pixel is narrower than any of the characters, and the line
  // breaker still has to move on by something each time.
  const DrawCommand cases[] = {
      text(long_line, 0, 0, 20),
      text(many_lines, 0, 0, 20),
      text("大", 0, 0, kMaxFontPixels),
      text("文字が多い文章", 0, 0, 20, HAlign::Left, 1.0f),
      packed,
  };
  for (const DrawCommand& c : cases) {
    canvas.drawList({c});
    const RenderedText* r = canvas.scene().text().get(c.text);
    ASSERT_NE(r, nullptr);
    for (const TextLine& line : r->lines) EXPECT_LE(line.texture_w, 8192 + 64);
    EXPECT_LE(r->lines.size(), 1024u);
  }
}

TEST_F(SceneRendererTest, AnAnchorFarPastTheOutputDrawsNothingWhateverItsDistance) {
  needFont();
  // Positions whose whole pixels do not fit an int, or a long, or are no number: none may land
  // on the output.
  const float far = 4294967296.0f;  // 2^32
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 2^32 is chosen because its low 32 bits are all zero: cut down to an int it would become 0 and
  // put the text on the canvas. NaN compares false with everything, so a plain range check can let
  // it through.
  const struct {
    float x, y;
  } cases[] = {{10, far}, {10, -far}, {far, 10}, {10, 1e30f}, {-1e30f, 10},
               {nan, 10}, {10, nan},  {inf, 10}, {10, -inf}};
  for (const auto& k : cases) {
    DrawCommand c = text("遠い", k.x, k.y, 20);
    // Centring sends the positions through the alignment arithmetic as well, and the bubble is a
    // second thing that could land on the canvas.
    c.text.align = HAlign::Center, c.text.valign = VAlign::Middle;
    c.text.bubble_color = {1, 0, 0, 1};
    canvas.drawList({c});
    EXPECT_EQ(lit(canvas, 1).count, 0) << k.x << ", " << k.y;
  }
}

TEST_F(SceneRendererTest, AnOutlineRingsTheGlyphsInItsOwnColour) {
  needFont();
  DrawCommand plain = text("輪郭", 40, 40, 40);
  canvas.drawList({plain});
  const Lit inner = lit(canvas);
  DrawCommand ringed = plain;
  ringed.text.outline_px = 3;
  ringed.text.outline_color = {1.0f, 0.0f, 0.0f, 1.0f};
  canvas.drawList({ringed});
  int red_only = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = canvas.pixel(x, y);
      // The glyphs are white and have as much green as red, so strong red with little green can
      // only be the outline.
      red_only += red(p) > 200 && green(p) < 60;
    }
  EXPECT_GT(red_only, 200);
  const Lit outer = lit(canvas);
  // The outline is 3 pixels wide but 2 are asked for, since its anti-aliased rim may be too faint
  // to count as lit.
  EXPECT_LE(outer.min_x, inner.min_x - 2);
  EXPECT_GE(outer.max_x, inner.max_x + 2);
  // The outline is part of the rendered picture, so the ringed text cannot reuse the plain one.
  EXPECT_EQ(canvas.scene().text().renders(), 2u);
}

TEST_F(SceneRendererTest, ReclaimingDropsTextsNoCommandUses) {
  needFont();
  DrawCommand kept = text("残る", 0, 0);
  canvas.drawList({kept, text("消える", 0, 40), text("大きい", 0, 80, 60)});
  EXPECT_EQ(canvas.scene().text().entries(), 3u);
  canvas.scene().reclaim({kept});
  EXPECT_EQ(canvas.scene().text().entries(), 1u);
  canvas.drawList({kept});
  EXPECT_EQ(canvas.scene().text().renders(), 3u) << "the kept text is not rendered again";
}

TEST_F(SceneRendererTest, TheTextCacheKeepsToItsBudgetButSparesThisFrame) {
  needFont();
  // A budget of 1 is too small for even one text, so whatever survives below does so because the
  // frame used it.
  sdl::TextRenderer small(canvas.renderer(), testing::testFont(), canvas.log(), 1);
  for (int i = 0; i < 5; ++i)
    ASSERT_NE(small.get(text("テキスト" + std::to_string(i), 0, 0).text), nullptr);
  // Entries are dropped here, not in get, so the texts a frame has asked for stay until it ends.
  small.endFrame();
  EXPECT_EQ(small.entries(), 5u) << "all were used in the frame that ended";
  // The second frame uses the first text alone. The other four may now go, and it stays although
  // it is over the budget by itself; the render count of 5 shows that it came from the cache.
  small.get(text("テキスト0", 0, 0).text);
  small.endFrame();
  EXPECT_EQ(small.entries(), 1u);
  EXPECT_EQ(small.renders(), 5u);
}

}  // namespace
}  // namespace kaiwa
