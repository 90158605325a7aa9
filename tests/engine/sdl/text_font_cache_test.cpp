// The text renderer's font: one face of the font file serves every size, and a scene change
// (reclaim) drops texts but keeps the face. A text drawn at a size after other sizes must
// measure exactly as it does from a fresh face at that size, or the face was not resized.

#include <gtest/gtest.h>

#include "engine/sdl/text_renderer.h"
#include "support/software_canvas.h"

namespace kaiwa {
namespace {

using testing::SoftwareCanvas;
using testing::testFont;

DrawCommand label(std::string s, int px) {
  DrawCommand c;
  c.kind = DrawKind::Text;
  c.text.text = std::move(s);
  c.text.font_px = px;
  c.text.color = {1.0f, 1.0f, 1.0f, 1.0f};
  c.color = c.text.color;
  return c;
}

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

Size sizeOf(sdl::TextRenderer& text, const DrawCommand& c) {
  const sdl::RenderedText* r = text.get(c.text);
  return r ? Size{r->width, r->height} : Size{};
}

TEST(TextFontCache, OneFaceServesEverySizeAndOutlivesSceneChanges) {
  if (!testFont()) GTEST_SKIP() << "no Japanese font installed";
  SoftwareCanvas canvas(64, 64);
  sdl::TextRenderer text(canvas.renderer(), testFont(), canvas.log());
  const int sizes[] = {16, 24, 40, 24, 72, 16};
  for (int px : sizes) {
    SCOPED_TRACE(px);
    const DrawCommand c = label("会話の謎 " + std::to_string(px), px);
    sdl::TextRenderer fresh(canvas.renderer(), testFont(), canvas.log());
    const Size expected = sizeOf(fresh, c);
    ASSERT_GT(expected.height, 0);
    EXPECT_EQ(sizeOf(text, c), expected) << "the shared face is at this size";
    text.endFrame();
  }
  EXPECT_EQ(text.facesOpened(), 1u);

  // A scene change: the new scene keeps one label; the others go, the face stays.
  const DrawCommand kept = label("ステージ選択", 40);
  ASSERT_GT(sizeOf(text, kept).height, 0);
  const uint64_t renders = text.renders();
  text.reclaim({kept});
  EXPECT_EQ(text.entries(), 1u);
  sizeOf(text, kept);
  EXPECT_EQ(text.renders(), renders) << "what the new scene uses is not rendered again";
  sdl::TextRenderer fresh(canvas.renderer(), testFont(), canvas.log());
  const DrawCommand other = label("タイトルへ", 20);
  EXPECT_EQ(sizeOf(text, other), sizeOf(fresh, other));
  EXPECT_EQ(text.facesOpened(), 1u) << "no scene change opens the file again";
}

// Frames that ask for the same texts in the same order find them without rendering again;
// a text that changes in its place, or one dropped by the budget, is never served stale.
TEST(TextFontCache, ARepeatedFrameFindsItsTextsAndAChangeInPlaceIsDrawnAnew) {
  if (!testFont()) GTEST_SKIP() << "no Japanese font installed";
  SoftwareCanvas canvas(64, 64);
  // A budget so small that every text not used this frame goes at the end of it.
  sdl::TextRenderer text(canvas.renderer(), testFont(), canvas.log(), 1);
  const DrawCommand a = label("あ", 20);
  const DrawCommand wide = label("会話の謎を解く", 20);
  DrawCommand bigger = wide;
  bigger.text.font_px = 30;
  struct Frame {
    std::vector<const DrawCommand*> texts;
    uint64_t new_renders;
  };
  const Frame frames[] = {
      {{&a, &wide}, 2},    // first sight of both
      {{&a, &wide}, 0},    // the same frame again
      {{&a, &bigger}, 1},  // the second text changes size in its place
      {{&a, &wide}, 1},    // and back: it was dropped by the budget meanwhile
      {{&wide, &a}, 0},    // the same texts in another order
      {{&a}, 0},           // fewer texts
  };
  for (size_t f = 0; f < std::size(frames); ++f) {
    SCOPED_TRACE(f);
    const uint64_t before = text.renders();
    for (const DrawCommand* c : frames[f].texts) {
      sdl::TextRenderer fresh(canvas.renderer(), testFont(), canvas.log());
      EXPECT_EQ(sizeOf(text, *c), sizeOf(fresh, *c)) << c->text.text << " " << c->text.font_px;
    }
    EXPECT_EQ(text.renders() - before, frames[f].new_renders);
    text.endFrame();
  }
}

TEST(TextFontCache, AFileThatWillNotOpenIsTriedOnceAndDrawsNothing) {
  SoftwareCanvas canvas(64, 64);
  canvas.log().setCapture(true);
  sdl::TextRenderer text(canvas.renderer(), sdl::FontMatch{"/nonexistent/font.ttc", 0, "none"},
                         canvas.log());
  for (int px : {20, 30, 20}) EXPECT_EQ(text.get(label("あ", px).text), nullptr);
  EXPECT_EQ(text.facesOpened(), 1u);
  EXPECT_EQ(canvas.log().count("font: cannot open"), 1u);
}

}  // namespace
}  // namespace kaiwa
