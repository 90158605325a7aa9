/*
 * Sets up SDL's software renderer on a memory surface and lets the scene renderer draw into it.
 * draw() turns a world into a command list and passes it to drawList(), after which pixel(),
 * pixels() and savePng() read the surface directly.
 */
#include "support/software_canvas.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace kaiwa::testing {

const std::optional<sdl::FontMatch>& testFont() {
  static const std::optional<sdl::FontMatch> font = [] {
    Log log;
    log.setEcho(false);
    return sdl::findJapaneseFont("Noto Sans CJK JP", log);
  }();
  return font;
}

SoftwareCanvas::SoftwareCanvas(int width, int height, std::string resource_root, Uint32 format) {
  log_.setEcho(false);
  log_.setCapture(true);
  // SDL_ttf has to be running before the scene renderer is given a font to work with.
  EXPECT_EQ(TTF_Init(), 0) << TTF_GetError();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
  EXPECT_NE(surface_, nullptr) << SDL_GetError();
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  EXPECT_NE(renderer_, nullptr) << SDL_GetError();
  scene_ =
      std::make_unique<sdl::SceneRenderer>(renderer_, std::move(resource_root), testFont(), log_);
  scene_->setSoftwareOutput([surface = surface_] { return surface; });
  scene_->setCacheFormat(format);
}

SoftwareCanvas::~SoftwareCanvas() {
  // Torn down in reverse: the scene uses the renderer, and the renderer draws into the surface.
  scene_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  TTF_Quit();
}

const std::vector<DrawCommand>& SoftwareCanvas::draw(const World& world) {
  last_ = buildDrawList(world, {static_cast<float>(width()), static_cast<float>(height())});
  drawList(last_);
  return last_;
}

void SoftwareCanvas::drawList(const std::vector<DrawCommand>& commands) {
  scene_->draw(commands);
  // SDL may queue drawing commands; presenting flushes them, so the surface is up to date when
  // pixels are read.
  SDL_RenderPresent(renderer_);
}

uint32_t SoftwareCanvas::pixel(int x, int y) const {
  // pitch is in bytes and may include padding, so the row is found before the pointer is cast to
  // the pixel size.
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const SDL_PixelFormat* f = surface_->format;
  const uint32_t p = f->BytesPerPixel == 4 ? reinterpret_cast<const uint32_t*>(row)[x]
                                           : reinterpret_cast<const uint16_t*>(row)[x];
  if (f->format == SDL_PIXELFORMAT_ARGB8888) return p;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  // Widens narrow channels to 8 bits and gives alpha 255 to formats without it: RGB565 0xF800
  // becomes 0xFFFF0000.
  SDL_GetRGBA(p, f, &r, &g, &b, &a);
  return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Row by row from the top, so (x, y) is at index y * width() + x.
std::vector<uint32_t> SoftwareCanvas::pixels() const {
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(width()) * static_cast<size_t>(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) out.push_back(pixel(x, y));
  return out;
}

bool SoftwareCanvas::savePng(const std::string& path) const {
  return IMG_SavePNG(surface_, path.c_str()) == 0;
}

}  // namespace kaiwa::testing
