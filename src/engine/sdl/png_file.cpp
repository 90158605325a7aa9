#include "engine/sdl/png_file.h"

#include <png.h>

#include <cstring>

namespace kaiwa::sdl {

namespace {

// In memory B, G, R, A: on a little-endian machine that is SDL's ARGB8888.
constexpr png_uint_32 kPngFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

std::string reason(const png_image& image) {
  return image.message[0] ? image.message : "not a readable PNG";
}

}  // namespace

SDL_Surface* loadPng(const std::string& file, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    if (error) *error = reason(image);
    return nullptr;
  }
  image.format = kPngFormat;
  // SDL surfaces are at most INT_MAX pixels wide and tall; libpng itself caps both at 2^31-1.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
      SDL_PIXELFORMAT_ARGB8888);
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
  if (!png_image_write_to_file(&image, file.c_str(), 0, surface->pixels, surface->pitch,
                               nullptr)) {
    if (error) *error = reason(image);
    return false;
  }
  return true;
}

std::string pngLibraryVersion() {
  return std::string("libpng ") + png_get_libpng_ver(nullptr);
}

}  // namespace kaiwa::sdl
