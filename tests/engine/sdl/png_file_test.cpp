// PNG files in and out: a surface written and read back is the same, pixel for pixel, alpha
// included; a missing, foreign or cut file gives no surface and a reason, and so does one
// that is hostile: a header claiming gigabytes, a FIFO, a directory.

#include "engine/sdl/png_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kaiwa::sdl {
namespace {

// A PNG file made by hand, for headers no encoder writes: the rows (each with its filter byte)
// go into one stored deflate block, which may hold less than the header claims.
std::string handMadePng(std::uint32_t w, std::uint32_t h, int depth, int colour_type,
                        const std::vector<std::uint8_t>& rows) {
  // CRC-32, one bit at a time. The term 0u - (c & 1u) is all ones when the low bit is set and zero
  // otherwise, so the polynomial is applied only for a set bit.
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  // PNG stores its integers with the high byte first; the shifts give that order on any host.
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The length counts the data alone, while the CRC covers the type and the data but not the
  // length.
  auto chunk = [&](const char* type, const std::string& data) {
    const std::string body = type + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc(body));
  };
  std::string ihdr = be32(w) + be32(h);
  // The three zeros are the compression, filter and interlace methods. They are appended as a list
  // of characters because a C string would end at the first zero.
  ihdr += {static_cast<char>(depth), static_cast<char>(colour_type), 0, 0, 0};
  std::uint32_t a = 1, b = 0;  // Adler-32 of the rows
  // For the rows {0, 0x80, 0x11}, a goes 1, 129, 146 and b goes 1, 130, 276, so the trailer is
  // 0x01140092.
  for (std::uint8_t v : rows) a = (a + v) % 65521u, b = (b + a) % 65521u;
  // A stored block has a 16-bit length, so rows must stay within 65535 bytes.
  const auto n = static_cast<std::uint16_t>(rows.size());
  // Two bytes of zlib header, the mark of a final stored block, then the length and its
  // complement, low byte first. For 100 bytes of rows the last four are 64 00 9B FF.
  std::string zlib = {0x78,
                      0x01,
                      0x01,
                      static_cast<char>(n & 0xFF),
                      static_cast<char>(n >> 8),
                      static_cast<char>(~n & 0xFF),
                      static_cast<char>((~n >> 8) & 0xFF)};
  zlib.append(rows.begin(), rows.end());
  // The checksum goes high byte first, unlike the block's length.
  zlib += be32((b << 16) | a);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// For surfaces of 32 bits a pixel only. The pitch is in bytes and may include padding, so the row
// is found with a byte pointer before the cast.
Uint32 pixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Gives each test an empty directory that is removed afterwards. The process id in its name keeps
// test programs running at the same time apart.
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
  // Alpha runs from 5 to 245, so no pixel is opaque or fully clear and a lost or forced alpha
  // shows. Pixel (2, 1), for example, is 0x555A3C17: alpha 85, red 90, green 60, blue 23.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          (static_cast<Uint32>(40 * x + 5) << 24) | (static_cast<Uint32>(y * 90) << 16) |
          (static_cast<Uint32>(x * 30) << 8) | 0x17u;
  const Result<> saved = savePng(s, file("p.png"));
  ASSERT_TRUE(saved) << saved.reason();
  const Result<SDL_Surface*> loaded = loadPng(file("p.png"));
  ASSERT_TRUE(loaded) << loaded.reason();
  SDL_Surface* back = *loaded;
  // The raw 32-bit comparison below means something only if both surfaces have the same channel
  // order.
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
  const Result<> saved = savePng(s, file("whole.png"));
  ASSERT_TRUE(saved) << saved.reason();
  SDL_FreeSurface(s);
  const auto size = std::filesystem::file_size(file("whole.png"));
  std::filesystem::copy_file(file("whole.png"), file("cut.png"));
  // Half the file has lost at least the closing chunk, though it still begins as a PNG does.
  std::filesystem::resize_file(file("cut.png"), size / 2);
  // The temporary stream closes at the end of the statement, so the text is on disk before loadPng
  // reads it.
  std::ofstream(file("text.png")) << "not a picture";

  for (const char* name : {"missing.png", "text.png", "cut.png"}) {
    const Result<SDL_Surface*> loaded = loadPng(file(name));
    EXPECT_FALSE(loaded) << name;
    EXPECT_FALSE(loaded.reason().empty()) << name;
  }
  // Saving has a refusal of its own: a 24-bit surface is turned down with a reason.
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
  const Result<> refused = savePng(rgb, file("rgb.png"));
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.reason().empty());
  SDL_FreeSurface(rgb);
}

TEST_F(PngFile, AHostileFileGivesAReasonAndNoSurface) {
  // At 3 bytes a pixel, 30000 by 30000 would need 2.7 GB, while the file holds these 100 bytes.
  const std::vector<std::uint8_t> row(100, 0x10);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // part of it
  } cases[] = {
      // Each would be gigabytes of cleared surface before the short data showed.
      {"claims30000.png", handMadePng(30000, 30000, 8, 2, row), "larger than 4096"},
      {"claims100000.png", handMadePng(100000, 100000, 8, 6, row), "larger than 4096"},
      {"claims1000000.png", handMadePng(1000000, 2000, 8, 2, row), "larger than 4096"},
      {"empty.png", handMadePng(0, 10, 8, 2, row), ""},
      {"crc.png", handMadePng(4, 4, 8, 2, row), ""},
  };
  // The signature takes 8 bytes, the chunk's length and type 8 more and its data 13, so the CRC
  // lies in bytes 29 to 32. The index 4 ties this line to the place of crc.png in the table.
  cases[4].bytes[30] ^= 0x01;  // the IHDR's CRC
  for (const Case& c : cases) std::ofstream(file(c.name), std::ios::binary) << c.bytes;
  // Opening a FIFO for reading normally blocks until a writer comes, so a loader that did so would
  // hang this test.
  ASSERT_EQ(::mkfifo(file("fifo.png").c_str(), 0600), 0);
  std::filesystem::create_directory(file("folder.png"));
  for (const Case& c : cases) {
    const Result<SDL_Surface*> loaded = loadPng(file(c.name));
    EXPECT_FALSE(loaded) << c.name;
    // An empty expected part is found in any string; for those cases the check for a non-empty
    // reason below does the work.
    EXPECT_NE(loaded.reason().find(c.reason), std::string::npos)
        << c.name << ": " << loaded.reason();
    EXPECT_FALSE(loaded.reason().empty()) << c.name;
  }
  // Neither blocks waiting for a writer nor reads a directory.
  for (const char* name : {"fifo.png", "folder.png"}) {
    const Result<SDL_Surface*> loaded = loadPng(file(name));
    EXPECT_FALSE(loaded) << name;
    EXPECT_TRUE(loaded.reason().starts_with("not a regular file ("))
        << name << ": " << loaded.reason();
  }
}

TEST_F(PngFile, PicturesUpToTheSizeLimitLoadAndOneBeyondItDoesNot) {
  // The limit is inclusive and holds for loading only: savePng must write both widths. A height of
  // 1 keeps the pictures small.
  for (const int side : {kMaxPngSide, kMaxPngSide + 1}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    const Result<> saved = savePng(s, file("wide.png"));
    ASSERT_TRUE(saved) << saved.reason();
    SDL_FreeSurface(s);
    const Result<SDL_Surface*> back = loadPng(file("wide.png"));
    EXPECT_EQ(back.ok(), side <= kMaxPngSide) << side << ": " << back.reason();
    // Only a successful load hands over a surface, and the caller has to free it.
    if (back) SDL_FreeSurface(*back);
  }
}

// Samples of 16 bits without a gamma chunk are sRGB as 8-bit ones are: their high bytes, not
// brightened as if they were linear light; grey and palette pictures come out as RGBA.
TEST_F(PngFile, EveryDepthAndColourTypeReadsAsItsSRgbValues) {
  // Each row starts with filter byte 0, meaning unfiltered. In the first case the second pixel's
  // samples 0x4000, 0x2000 and 0xFFFF keep their high bytes and gain full alpha: 0xFF4020FF. In
  // the second, grey 0x3300 with alpha 0x8000 becomes 0x80333333, the grey copied to all three
  // colours.
  struct Case {
    const char* what;
    std::string bytes;
    Uint32 first, second;
  } cases[] = {
      {"16-bit RGB",
       handMadePng(2, 1, 16, 2,
                   {0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 0x00, 0x20, 0, 0xFF, 0xFF}),
       0xFF808080u, 0xFF4020FFu},
      {"16-bit grey with alpha",
       handMadePng(2, 1, 16, 4, {0, 0x80, 0x80, 0xFF, 0xFF, 0x33, 0x00, 0x80, 0x00}), 0xFF808080u,
       0x80333333u},
      {"8-bit grey", handMadePng(2, 1, 8, 0, {0, 0x80, 0x11}), 0xFF808080u, 0xFF111111u},
  };
  for (const Case& c : cases) {
    std::ofstream(file("p.png"), std::ios::binary) << c.bytes;
    const Result<SDL_Surface*> loaded = loadPng(file("p.png"));
    ASSERT_TRUE(loaded) << c.what << ": " << loaded.reason();
    SDL_Surface* s = *loaded;
    EXPECT_EQ(pixelAt(s, 0, 0), c.first) << c.what << std::hex << " " << pixelAt(s, 0, 0);
    EXPECT_EQ(pixelAt(s, 1, 0), c.second) << c.what << std::hex << " " << pixelAt(s, 1, 0);
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace kaiwa::sdl
