#pragma once
// Finding the font for Japanese text. fontconfig always answers a match with some font, so the
// answer is checked to cover Japanese (it must draw "a" of hiragana) before it is used, falling
// back to any font fontconfig has for the language. The font is a collection, so the face index
// comes with the file and goes on to Font::open (font.h).

#include <optional>
#include <string>

#include "engine/log/log.h"

namespace kaiwa::sdl {

struct FontMatch {
  std::string file;
  int index = 0;  // face within a collection
  std::string family;
};

// The font for `family` ("Noto Sans CJK JP" by default) if it covers Japanese, else the best
// font fontconfig knows for Japanese. Writes one log line naming the file and face, or saying
// that no Japanese font was found (then the result is empty).
std::optional<FontMatch> findJapaneseFont(const std::string& family, Log& log);

}  // namespace kaiwa::sdl
