#include "engine/sdl/veil.h"

#include <array>
#include <cstdint>

namespace kaiwa::sdl {

bool veilFormatSupported(Uint32 format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

void applyVeil(void* pixels, int pitch, int w, int h, Uint32 format, SDL_Color colour) {
  if (!veilFormatSupported(format) || w <= 0 || h <= 0) return;
  // SDL premultiplies the fill colour and keeps (255 - alpha) / 255 of each channel below,
  // both rounded down; a pixel without an alpha channel gets a zero top byte.
  const unsigned a = colour.a, keep = 255u - a;
  auto premultiplied = [a](unsigned c) { return static_cast<std::uint8_t>(c * a / 255u); };
  const bool has_alpha = format == SDL_PIXELFORMAT_ARGB8888;
  // Where each channel of 0xAARRGGBB sits in memory.
  constexpr bool kLittle = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  constexpr size_t kB = kLittle ? 0 : 3, kG = kLittle ? 1 : 2, kR = kLittle ? 2 : 1,
                   kA = kLittle ? 3 : 0;
  std::array<std::uint8_t, 4> add{}, mul{};
  mul.fill(static_cast<std::uint8_t>(keep));
  add[kB] = premultiplied(colour.b);
  add[kG] = premultiplied(colour.g);
  add[kR] = premultiplied(colour.r);
  add[kA] = static_cast<std::uint8_t>(has_alpha ? a : 0u);
  if (!has_alpha) mul[kA] = 0;
  const size_t row_bytes = static_cast<size_t>(w) * 4u;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
    // Byte by byte with the pattern repeating every four: the compiler turns this into
    // vector multiplies, which is what makes it faster than the renderer's blend.
    for (size_t i = 0; i < row_bytes; i += 4)
      for (size_t b = 0; b < 4; ++b)
        row[i + b] = static_cast<std::uint8_t>(
            static_cast<std::uint16_t>(row[i + b] * mul[b]) / 255u + add[b]);
  }
}

}  // namespace kaiwa::sdl
