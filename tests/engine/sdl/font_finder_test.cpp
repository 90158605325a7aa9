/*
 * Looks up a font for Japanese with findJapaneseFont, opens the match with Font::open and checks
 * the result through SDL_ttf and breakLines, using the fonts installed on the machine. The match's
 * file and face index go together from the finder to the open call. When the finder returns
 * nothing, the test that needed a font is skipped, not failed. Each test has its own fixture
 * object and so its own log, which lets the log lines be counted exactly.
 */
#include "engine/sdl/font_finder.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/font.h"
#include "engine/text/utf8.h"

namespace kaiwa::sdl {
namespace {

// SDL_ttf needs no video: TTF_Init only starts FreeType.
class RealFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }

  void SetUp() override {
    log_.setEcho(false);
    log_.setCapture(true);
  }

  // The font the game would use, or a skip when the machine has none for Japanese.
  std::optional<Font> openDefault(int point_size) {
    const auto match = findJapaneseFont("Noto Sans CJK JP", log_);
    // The skip is left to the caller: GTEST_SKIP returns without a value, so it cannot stand in a
    // function that returns a Font.
    if (!match) return std::nullopt;
    return Font::open(match->file, point_size, match->index, log_);
  }

  Log log_;
};

TEST_F(RealFont, TheDefaultFamilyIsACollectionFaceThatDrawsJapanese) {
  const auto match = findJapaneseFont("Noto Sans CJK JP", log_);
  if (!match) GTEST_SKIP() << "fontconfig finds no font for Japanese";
  EXPECT_TRUE(match->file.ends_with(".ttc")) << match->file;
  EXPECT_EQ(log_.count("font:"), 1u);
  EXPECT_TRUE(log_.contains(match->file));
  EXPECT_TRUE(log_.contains("face " + std::to_string(match->index)));

  const auto font = Font::open(match->file, 24, match->index, log_);
  ASSERT_TRUE(font.has_value()) << log_.lines().back();
  EXPECT_TRUE(TTF_GlyphIsProvided32(font->handle(), 0x3042));
  EXPECT_GT(font->lineSkip(), 0);
}

TEST_F(RealFont, AFamilyThatIsNotInstalledStillGivesAFontThatDrawsJapanese) {
  const auto match = findJapaneseFont("No Such Family Anywhere", log_);
  if (!match) GTEST_SKIP() << "fontconfig finds no font for Japanese";
  EXPECT_EQ(log_.count("font:"), 1u);
  const auto font = Font::open(match->file, 16, match->index, log_);
  ASSERT_TRUE(font.has_value());
  EXPECT_TRUE(TTF_GlyphIsProvided32(font->handle(), 0x3042));
}

TEST_F(RealFont, AFileThatIsNoFontIsAnErrorWithALogLine) {
  EXPECT_FALSE(Font::open(KAIWA_SOURCE_DIR "/CMakeLists.txt", 16, 0, log_).has_value());
  EXPECT_FALSE(Font::open("missing.ttc", 16, 0, log_).has_value());
  EXPECT_FALSE(Font::open("missing.ttc", 0, 0, log_).has_value());
  EXPECT_EQ(log_.count("font: cannot open"), 3u);
}

TEST_F(RealFont, WrappedLinesAreNeverWiderThanTheLabel) {
  auto font = openDefault(24);
  if (!font) GTEST_SKIP() << "no font for Japanese";
  const std::string text =
      "「今日はいい天気ですね。」と彼女は言った。ちょっとコーヒーでも飲みに行きませんか？"
      "The quick brown fox jumps over the lazy dog, supercalifragilisticexpialidocious!\n"
      "\n"
      "ＵＲＬは https://example.com/a/very/long/path/that/cannot/break です。";
  const TextMeasure measure = font->measure();
  for (const float max_width : {30.0f, 61.0f, 100.0f, 157.0f, 240.0f, 333.0f}) {
    SCOPED_TRACE(max_width);
    const auto lines = breakLines(text, max_width, measure);
    // The two line feeds in the text account for three lines at most, so a fourth proves that
    // wrapping took place at this width.
    ASSERT_GT(lines.size(), 3u);
    for (const auto& line : lines) {
      // A line of one code point cannot be broken further, so it may be wider than a narrow label.
      // Code points are counted, not bytes: one kana is three bytes in UTF-8.
      if (decodeUtf8(line).size() > 1) {
        EXPECT_LE(static_cast<float>(font->width(line)), max_width) << line;
      }
    }
  }
}

}  // namespace
}  // namespace kaiwa::sdl
