#pragma once
// PNG pictures read into SDL surfaces and surfaces written out as PNG, with libpng's simplified
// interface. Every picture the game shows and every screenshot it writes is a PNG; libpng is
// already loaded for the font renderer, so no image library with a dozen decoders we never use
// is loaded at start.

#include <SDL.h>

#include <string>

namespace kaiwa::sdl {

// Pictures are refused beyond this many pixels on a side (64 MB decoded), well above the
// game's largest (640) and the window: a header may claim up to 2^31 - 1 on each side, and
// its surface would be allocated and cleared before the missing data showed.
constexpr int kMaxPngSide = 4096;

// The picture as a new ARGB8888 surface (straight alpha), or null with the reason in `error`.
// Only regular files are read: a FIFO in the folder would block for ever.
SDL_Surface* loadPng(const std::string& file, std::string* error);
// Writes an ARGB8888 surface as an 8-bit RGBA PNG; false with the reason in `error`.
bool savePng(SDL_Surface* surface, const std::string& file, std::string* error);
// "libpng 1.6.39", for the start-up line.
std::string pngLibraryVersion();

}  // namespace kaiwa::sdl
