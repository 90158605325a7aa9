/*
 * Asks the libraries themselves for their versions and joins the answers into one line of text,
 * with the font's file and face added on request.
 */
#include "engine/sdl/library_versions.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/sdl/png_file.h"

namespace kaiwa::sdl {

std::string versionText(const SDL_version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

namespace {
std::string text(const char* name, const SDL_version& v) {
  return std::string(name) + " " + versionText(v);
}
}  // namespace

std::string libraryVersions() {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  // TTF_Linked_Version needs no TTF_Init first, so this can run early in the start-up.
  return text("SDL2", sdl) + ", " + text("SDL2_ttf", *TTF_Linked_Version()) + ", " +
         pngLibraryVersion();
}

std::string libraryVersions(const std::optional<FontMatch>& font) {
  return libraryVersions() + ", font " +
         (font ? font->file + " face " + std::to_string(font->index) : "none");
}

}  // namespace kaiwa::sdl
