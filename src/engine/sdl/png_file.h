#pragma once
// PNG pictures read into SDL surfaces and surfaces written out as PNG, with libpng's simplified
// interface. Every picture the game shows and every screenshot it writes is a PNG; libpng is
// already loaded for the font renderer, so no image library with a dozen decoders we never use
// is loaded at start.

#include <SDL.h>

#include <string>

namespace kaiwa::sdl {

// The picture as a new ARGB8888 surface (straight alpha), or null with the reason in `error`.
SDL_Surface* loadPng(const std::string& file, std::string* error);
// Writes an ARGB8888 surface as an 8-bit RGBA PNG; false with the reason in `error`.
bool savePng(SDL_Surface* surface, const std::string& file, std::string* error);
// "libpng 1.6.39", for the start-up line.
std::string pngLibraryVersion();

}  // namespace kaiwa::sdl
