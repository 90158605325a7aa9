#pragma once
// Reading back what a window test drew: one pixel of any SDL surface as 0xRRGGBB, whatever the
// surface's own format.

#include <SDL.h>

#include <cstdint>

namespace kaiwa::testing {

inline uint32_t pixelAt(SDL_Surface* s, int x, int y) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
  SDL_FreeSurface(argb);
  return p & 0xFFFFFFu;
}

}  // namespace kaiwa::testing
