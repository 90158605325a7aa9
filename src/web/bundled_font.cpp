// The browser has no fontconfig and no system fonts a page may read: the Japanese font is the
// subset bundled into the program's data package (tools/make_font_subset.sh).

#include <cstdio>

#include "engine/sdl/font_finder.h"

namespace kaiwa::sdl {

namespace {
constexpr const char* kBundledFont = "/content/font/kaiwa-jp.otf";
}

std::optional<FontMatch> findJapaneseFont(const std::string& family, Log& log) {
  if (std::FILE* f = std::fopen(kBundledFont, "rb")) {
    std::fclose(f);
    log.write(std::string("font: ") + kBundledFont + " (bundled subset of " + family + ")");
    return FontMatch{kBundledFont, 0, family};
  }
  log.write(std::string("font: no Japanese font; ") + kBundledFont + " is missing");
  return std::nullopt;
}

}  // namespace kaiwa::sdl
