#pragma once
// A translucent flat colour over pixels already drawn, computed the way SDL's software
// renderer blends a fill rectangle, to the bit. That renderer blends one pixel at a time,
// several times slower than it copies; a fade over a still scene is therefore computed here
// from the scene's pixels, which gives the same picture.

#include <SDL.h>

namespace kaiwa::sdl {

// The 32-bit formats whose blending applyVeil reproduces (the software renderer's usual
// window surfaces).
bool veilFormatSupported(Uint32 format);

// Blends `colour` (straight alpha) over a w × h block of pixels in `format`, in place.
void applyVeil(void* pixels, int pitch, int w, int h, Uint32 format, SDL_Color colour);
// The same, reading the pixels below from `from` and writing the veiled ones to `to` (blocks of
// the same format that do not overlap, or the same block): a copy and a veil in one pass.
void applyVeilFrom(const void* from, int from_pitch, void* to, int to_pitch, int w, int h,
                   Uint32 format, SDL_Color colour);

}  // namespace kaiwa::sdl
