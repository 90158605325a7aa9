#pragma once
#include <SDL_version.h>

#include <optional>
#include <string>

#include "engine/sdl/font_finder.h"

namespace kaiwa::sdl {

// "2.26.5"
std::string versionText(const SDL_version& v);

// "SDL2 2.26.5, SDL2_ttf 2.20.1, libpng 1.6.39": the versions linked at run time, for the
// start-up log line.
std::string libraryVersions();

// The same, then the font file matched for Japanese text and its face:
// "..., font <path>/NotoSansCJK-Regular.ttc face 0" (or "font none").
std::string libraryVersions(const std::optional<FontMatch>& font);

}  // namespace kaiwa::sdl
