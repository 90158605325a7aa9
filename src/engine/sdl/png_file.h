#pragma once
// PNG pictures read into SDL surfaces and surfaces written out as PNG, with libpng's simplified
// interface. Every picture the game shows and every screenshot it writes is a PNG; libpng is
// already loaded for the font renderer, so no image library with a dozen decoders we never use
// is loaded at start.

#include <SDL.h>

#include <string>

#include "engine/core/result.h"

namespace kaiwa::sdl {

// Pictures are refused beyond this many pixels on a side (64 MB decoded), well above the
// game's largest (640) and the window: a header may claim up to 2^31 - 1 on each side, and
// its surface would be allocated and cleared before the missing data showed.
constexpr int kMaxPngSide = 4096;

// The picture as a new ARGB8888 surface (straight alpha) the caller frees, or the reason it
// cannot be read. Only regular files are read: a FIFO in the folder would block for ever.
Result<SDL_Surface*> loadPng(const std::string& file);
// Writes an ARGB8888 surface as an 8-bit RGBA PNG, or says why it cannot.
Result<> savePng(SDL_Surface* surface, const std::string& file);
// "libpng 1.6.39", for the start-up line.
std::string pngLibraryVersion();

}  // namespace kaiwa::sdl
