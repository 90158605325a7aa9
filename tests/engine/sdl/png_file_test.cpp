// PNG files in and out: a surface written and read back is the same, pixel for pixel, alpha
// included; a missing, foreign or cut file gives no surface and a reason.

#include "engine/sdl/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kaiwa::sdl {
namespace {

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kaiwa-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const char* name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(PngFile, WrittenAndReadBackIsTheSamePicture) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          (static_cast<Uint32>(40 * x + 5) << 24) | (static_cast<Uint32>(y * 90) << 16) |
          (static_cast<Uint32>(x * 30) << 8) | 0x17u;
  std::string error;
  ASSERT_TRUE(savePng(s, file("p.png"), &error)) << error;
  SDL_Surface* back = loadPng(file("p.png"), &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->format->format, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(back->w, 7);
  ASSERT_EQ(back->h, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(reinterpret_cast<Uint32*>(static_cast<Uint8*>(back->pixels) + y * back->pitch)[x],
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x])
          << x << "," << y;
  SDL_FreeSurface(back);
  SDL_FreeSurface(s);
}

TEST_F(PngFile, AFileThatIsNotAWholePngGivesAReason) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_memset(s->pixels, 0x5a, static_cast<size_t>(s->pitch) * 64);
  std::string error;
  ASSERT_TRUE(savePng(s, file("whole.png"), &error)) << error;
  SDL_FreeSurface(s);
  const auto size = std::filesystem::file_size(file("whole.png"));
  std::filesystem::copy_file(file("whole.png"), file("cut.png"));
  std::filesystem::resize_file(file("cut.png"), size / 2);
  std::ofstream(file("text.png")) << "not a picture";

  for (const char* name : {"missing.png", "text.png", "cut.png"}) {
    std::string why;
    EXPECT_EQ(loadPng(file(name), &why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  std::string why;
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
  EXPECT_FALSE(savePng(rgb, file("rgb.png"), &why));
  EXPECT_FALSE(why.empty());
  SDL_FreeSurface(rgb);
}

}  // namespace
}  // namespace kaiwa::sdl
