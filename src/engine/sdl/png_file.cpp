/*
 * Reads and writes PNG files as ARGB8888 surfaces through libpng's simplified interface. loadPng
 * opens and closes the file around readPng, which decodes and frees what it holds on each failure;
 * on success the caller owns the surface. Both directions share kPngFormat, so pixels go straight
 * between libpng and the surface.
 */
#include "engine/sdl/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/core/file_io.h"

namespace kaiwa::sdl {

namespace {

// In memory B, G, R, A: on a little-endian machine that is SDL's ARGB8888.
constexpr png_uint_32 kPngFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

std::string reason(const png_image& image) {
  // libpng's message can be empty, and a failure should still say something.
  return image.message[0] ? image.message : "not a readable PNG";
}

Result<SDL_Surface*> readPng(std::FILE* in) {
  png_image image;
  // libpng expects the struct zeroed, with only the version set, before it begins to read.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, in)) return fail(reason(image));
  // Only the header has been read here, so a tiny file that claims a huge picture is refused
  // before its pixels are allocated. The limit also keeps the casts to int below in range.
  if (image.width > static_cast<png_uint_32>(kMaxPngSide) ||
      image.height > static_cast<png_uint_32>(kMaxPngSide)) {
    // After a successful begin, libpng holds state until the read is finished or freed, so leaving
    // early must free it.
    png_image_free(&image);
    return fail(std::to_string(image.width) + "x" + std::to_string(image.height) +
                " is larger than " + std::to_string(kMaxPngSide) + " pixels on a side");
  }
  image.format = kPngFormat;
  // Without a gAMA or sRGB chunk libpng takes 16-bit samples for linear light and brightens
  // them; pictures are made as sRGB whatever their depth.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    png_image_free(&image);
    return fail(SDL_GetError());
  }
  // libpng counts the row stride in components; at one byte each, that equals the surface's pitch
  // in bytes.
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    std::string why = reason(image);
    png_image_free(&image);
    SDL_FreeSurface(surface);
    return fail(std::move(why));
  }
  return surface;
}

}  // namespace

Result<SDL_Surface*> loadPng(const std::string& file) {
  std::string why;
  std::FILE* in = openRegularFile(file, &why);
  if (!in) return fail(std::move(why));
  Result<SDL_Surface*> surface = readPng(in);
  // readPng only borrows the stream, so it is closed here whether or not the read worked.
  std::fclose(in);
  return surface;
}

Result<> savePng(SDL_Surface* surface, const std::string& file) {
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888)
    return fail("only ARGB8888 surfaces are written");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface->w);
  image.height = static_cast<png_uint_32>(surface->h);
  image.format = kPngFormat;
  // The 0 asks for no conversion to 8 bits: the samples already are.
  if (!png_image_write_to_file(&image, file.c_str(), 0, surface->pixels, surface->pitch, nullptr))
    return fail(reason(image));
  return success();
}

std::string pngLibraryVersion() {
  return std::string("libpng ") + png_get_libpng_ver(nullptr);
}

}  // namespace kaiwa::sdl
