/*
 * Opens a face through SDL_ttf and wraps the raw handle in a Font, its single owner, which can be
 * moved but not copied. Arguments and file are checked before SDL_ttf sees them. Both width and
 * the line breaker's measure go through widthIn, so they agree on every line.
 */
#include "engine/sdl/font.h"

#include <utility>

#include "engine/core/file_io.h"

namespace kaiwa::sdl {

namespace {

// A failed measurement gives 0, just as empty text does, so callers cannot tell the two apart.
int widthIn(TTF_Font* font, std::string_view utf8) {
  if (!font || utf8.empty()) return 0;
  // SDL_ttf wants a terminated string; a view into a longer text is not one.
  const std::string line(utf8);
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

std::optional<Font> Font::open(const std::string& file, int point_size, int index, Log& log) {
  const std::string what = "font: cannot open " + file + " face " + std::to_string(index) + " at " +
                           std::to_string(point_size) + " pt: ";
  if (point_size <= 0 || index < 0) {
    log.write(what + "the size must be positive and the face not negative");
    return std::nullopt;
  }
  // SDL_ttf opens the file itself: a FIFO there would block the game.
  if (const std::string problem = regularFileProblem(file); !problem.empty()) {
    log.write(what + problem);
    return std::nullopt;
  }
  TTF_Font* font = TTF_OpenFontIndex(file.c_str(), point_size, index);
  if (!font) {
    log.write(what + TTF_GetError());
    return std::nullopt;
  }
  return Font(font, point_size);
}

Font::Font(Font&& other) noexcept
    : font_(std::exchange(other.font_, nullptr)), point_size_(other.point_size_) {}

Font& Font::operator=(Font&& other) noexcept {
  // Without this test a move onto itself would close the face and then keep the dead handle.
  if (this != &other) {
    if (font_) TTF_CloseFont(font_);
    font_ = std::exchange(other.font_, nullptr);
    point_size_ = other.point_size_;
  }
  return *this;
}

Font::~Font() {
  if (font_) TTF_CloseFont(font_);
}

bool Font::setSize(int point_size) {
  // At the same size SDL_ttf is not called, so the glyph cache survives.
  if (point_size == point_size_) return true;
  if (!font_ || point_size <= 0 || TTF_SetFontSize(font_, point_size) != 0) return false;
  point_size_ = point_size;
  return true;
}

int Font::lineSkip() const {
  return font_ ? TTF_FontLineSkip(font_) : 0;
}

int Font::width(std::string_view utf8) const {
  return widthIn(font_, utf8);
}

TextMeasure Font::measure() const {
  // The handle is captured rather than this, which is why a moved Font does no harm. A later
  // setSize also changes what an earlier measure returns, since both use the one face.
  TTF_Font* font = font_;
  return [font](std::string_view utf8) { return static_cast<float>(widthIn(font, utf8)); };
}

SizedFont Font::sized() const {
  return {measure(), lineSkip(), TTF_FontHeight(font_)};
}

}  // namespace kaiwa::sdl
