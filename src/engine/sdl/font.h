#pragma once
// An open SDL_ttf face at its current size: its line height, the width of a line, and the
// measure the line breaker uses. One face serves every size (setSize). The file and face come
// from findJapaneseFont (font_finder.h).

#include <SDL_ttf.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/log/log.h"
#include "engine/text/line_break.h"
#include "engine/text/text_layout.h"

namespace kaiwa::sdl {

// An open SDL_ttf face; closes it when it goes. TTF_Init must have run and
// TTF_Quit must not run before every Font is gone.
class Font {
 public:
  // Empty (and a log line) when SDL_ttf cannot open that face at that size.
  static std::optional<Font> open(const std::string& file, int point_size, int index, Log& log);

  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  TTF_Font* handle() const { return font_; }
  int pointSize() const { return point_size_; }
  // Sets the size of the open face (its glyph cache starts again); false, and the size stays,
  // when SDL_ttf refuses it.
  bool setSize(int point_size);
  int lineSkip() const;

  // Width in pixels of one line as SDL_ttf draws it; 0 when it cannot measure.
  int width(std::string_view utf8) const;

  // The line breaker's measure, in pixels. It uses this font's handle, so it may outlive a
  // move of the Font but not the font itself.
  TextMeasure measure() const;
  // This face at its current size, for the layout (engine/text/text_layout.h).
  SizedFont sized() const;

 private:
  Font(TTF_Font* font, int point_size) : font_(font), point_size_(point_size) {}

  TTF_Font* font_ = nullptr;
  int point_size_ = 0;
};

}  // namespace kaiwa::sdl
