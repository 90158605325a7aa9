#include "engine/sdl/veil.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kaiwa::sdl {

namespace {

// The loop below is compiled once more for AVX2 where the compiler can pick a version at load
// time: twice the bytes per instruction on the processors that have it. Not under
// ThreadSanitizer: the loader runs the picker before the sanitizer's runtime is up, and the
// instrumented picker crashes the program before main.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAIWA_VEIL_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KAIWA_VEIL_UNDER_TSAN 1
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__EMSCRIPTEN__) && \
    !defined(KAIWA_VEIL_UNDER_TSAN)
#if __has_attribute(target_clones)
#define KAIWA_VEIL_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef KAIWA_VEIL_CLONES
#define KAIWA_VEIL_CLONES
#endif

using Pattern = std::array<std::uint8_t, 4>;

// One row, byte by byte with the pattern repeating every four: the compiler turns this into
// vector multiplies, which is what makes it faster than the renderer's blend.
template <typename Source, typename Target>
inline void veilRow(Source src, Target dst, size_t row_bytes, const Pattern& mul,
                    const Pattern& add) {
  for (size_t i = 0; i < row_bytes; i += 4)
    for (size_t b = 0; b < 4; ++b)
      dst[i + b] = static_cast<std::uint8_t>(
          static_cast<std::uint16_t>(src[i + b] * mul[b]) / 255u + add[b]);
}

// In place and from another block apart: with two pointers that may be one, the compiler
// would check for overlap and take its scalar loop for the in-place veil.
KAIWA_VEIL_CLONES
void veilRowsInPlace(std::uint8_t* pixels, std::ptrdiff_t pitch, size_t row_bytes, int h,
                     Pattern mul, Pattern add) {
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = pixels + y * pitch;
    veilRow(row, row, row_bytes, mul, add);
  }
}

KAIWA_VEIL_CLONES
void veilRowsApart(const std::uint8_t* from, std::ptrdiff_t from_pitch, std::uint8_t* to,
                   std::ptrdiff_t to_pitch, size_t row_bytes, int h, Pattern mul, Pattern add) {
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* __restrict src = from + y * from_pitch;
    std::uint8_t* __restrict dst = to + y * to_pitch;
    veilRow(src, dst, row_bytes, mul, add);
  }
}

}  // namespace

bool veilFormatSupported(Uint32 format) {
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

void applyVeil(void* pixels, int pitch, int w, int h, Uint32 format, SDL_Color colour) {
  applyVeilFrom(pixels, pitch, pixels, pitch, w, h, format, colour);
}

void applyVeilFrom(const void* from, int from_pitch, void* to, int to_pitch, int w, int h,
                   Uint32 format, SDL_Color colour) {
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
  Pattern add{}, mul{};
  mul.fill(static_cast<std::uint8_t>(keep));
  add[kB] = premultiplied(colour.b);
  add[kG] = premultiplied(colour.g);
  add[kR] = premultiplied(colour.r);
  add[kA] = static_cast<std::uint8_t>(has_alpha ? a : 0u);
  if (!has_alpha) mul[kA] = 0;
  const size_t row_bytes = static_cast<size_t>(w) * 4u;
  auto* target = static_cast<std::uint8_t*>(to);
  if (from == to && from_pitch == to_pitch)
    veilRowsInPlace(target, to_pitch, row_bytes, h, mul, add);
  else
    veilRowsApart(static_cast<const std::uint8_t*>(from), from_pitch, target, to_pitch, row_bytes,
                  h, mul, add);
}

}  // namespace kaiwa::sdl
