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
  return image.message[0] ? image.message : "not a readable PNG";
}

SDL_Surface* readPng(std::FILE* in, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, in)) {
    if (error) *error = reason(image);
    return nullptr;
  }
  if (image.width > static_cast<png_uint_32>(kMaxPngSide) ||
      image.height > static_cast<png_uint_32>(kMaxPngSide)) {
    if (error)
      *error = std::to_string(image.width) + "x" + std::to_string(image.height) +
               " is larger than " + std::to_string(kMaxPngSide) + " pixels on a side";
    png_image_free(&image);
    return nullptr;
  }
  image.format = kPngFormat;
  // Without a gAMA or sRGB chunk libpng takes 16-bit samples for linear light and brightens
  // them; pictures are made as sRGB whatever their depth.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    if (error) *error = SDL_GetError();
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    if (error) *error = reason(image);
    png_image_free(&image);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

SDL_Surface* loadPng(const std::string& file, std::string* error) {
  std::FILE* in = openRegularFile(file, error);
  if (!in) return nullptr;
  SDL_Surface* surface = readPng(in, error);
  std::fclose(in);
  return surface;
}

bool savePng(SDL_Surface* surface, const std::string& file, std::string* error) {
  if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    if (error) *error = "only ARGB8888 surfaces are written";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface->w);
  image.height = static_cast<png_uint_32>(surface->h);
  image.format = kPngFormat;
  if (!png_image_write_to_file(&image, file.c_str(), 0, surface->pixels, surface->pitch, nullptr)) {
    if (error) *error = reason(image);
    return false;
  }
  return true;
}

std::string pngLibraryVersion() {
  return std::string("libpng ") + png_get_libpng_ver(nullptr);
}

}  // namespace kaiwa::sdl
