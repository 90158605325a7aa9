// The veil computed over pixels must be what SDL's software renderer gives when it blends the
// same fill rectangle: every channel value under every alpha, for both window formats, and for
// flat colours that are not black; in place and from one block into another alike.

#include "engine/sdl/veil.h"

#include <gtest/gtest.h>

#include <vector>

namespace kaiwa::sdl {
namespace {

struct VeilCase {
  const char* name;
  Uint32 format;
  SDL_Color colour;  // alpha is swept
};

class VeilMatchesTheRenderer : public ::testing::TestWithParam<VeilCase> {};

TEST_P(VeilMatchesTheRenderer, ForEveryChannelValueAndAlpha) {
  const VeilCase& c = GetParam();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 2, 32, c.format);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  // Row 0: every value in every channel; row 1: the channels mixed.
  std::vector<Uint32> below(512);
  for (Uint32 x = 0; x < 256; ++x) {
    below[x] = x * 0x01010101u;
    below[256 + x] = (x << 24) | ((255 - x) << 16) | ((x * 7 & 255) << 8) | (x ^ 0x5au);
  }
  for (int alpha = 1; alpha < 255; ++alpha) {
    SDL_ConvertPixels(256, 2, SDL_PIXELFORMAT_ARGB8888, below.data(), 256 * 4, c.format,
                      surface->pixels, surface->pitch);
    std::vector<Uint8> ours(static_cast<size_t>(surface->pitch) * 2);
    std::copy_n(static_cast<Uint8*>(surface->pixels), ours.size(), ours.begin());
    const SDL_Color colour{c.colour.r, c.colour.g, c.colour.b, static_cast<Uint8>(alpha)};
    // From a copy of the pixels below into a block of another pitch: the same values.
    const int apart_pitch = surface->pitch + 12;
    std::vector<Uint8> apart(static_cast<size_t>(apart_pitch) * 2, 0xEE);
    applyVeilFrom(ours.data(), surface->pitch, apart.data(), apart_pitch, 256, 2, c.format, colour);
    applyVeil(ours.data(), surface->pitch, 256, 2, c.format, colour);
    for (int y = 0; y < 2; ++y)
      ASSERT_TRUE(std::equal(ours.begin() + y * surface->pitch,
                             ours.begin() + y * surface->pitch + 256 * 4,
                             apart.begin() + y * apart_pitch))
          << "row " << y << " alpha " << alpha;

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_RenderFlush(renderer);
    const auto* theirs = static_cast<const Uint8*>(surface->pixels);
    ASSERT_TRUE(std::equal(ours.begin(), ours.end(), theirs))
        << SDL_GetPixelFormatName(c.format) << " alpha " << alpha;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VeilMatchesTheRenderer,
    ::testing::Values(VeilCase{"BlackOverArgb", SDL_PIXELFORMAT_ARGB8888, {0, 0, 0, 0}},
                      VeilCase{"BlackOverXrgb", SDL_PIXELFORMAT_RGB888, {0, 0, 0, 0}},
                      VeilCase{"OrangeOverArgb", SDL_PIXELFORMAT_ARGB8888, {255, 128, 7, 0}},
                      VeilCase{"GreenOverXrgb", SDL_PIXELFORMAT_RGB888, {30, 255, 200, 0}}),
    [](const ::testing::TestParamInfo<VeilCase>& p) { return p.param.name; });

TEST(Veil, LeavesFormatsItCannotReproduceAlone) {
  EXPECT_FALSE(veilFormatSupported(SDL_PIXELFORMAT_RGB565));
  Uint16 pixels[4] = {1, 2, 3, 4};
  applyVeil(pixels, 8, 2, 2, SDL_PIXELFORMAT_RGB565, {0, 0, 0, 128});
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(pixels[3], 4);
}

}  // namespace
}  // namespace kaiwa::sdl
