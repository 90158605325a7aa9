#pragma once
// Draws worlds through the sdl back end's scene renderer into a plain SDL_Surface with SDL's
// software renderer: no window and no display, the same drawing code as the window. Pixels
// are read back as 0xAARRGGBB.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/scene_renderer.h"

namespace kaiwa::testing {

// The Japanese font, looked up once per test run (fontconfig's scan is the slow part).
const std::optional<sdl::FontMatch>& testFont();

class SoftwareCanvas {
 public:
  // `format` is the surface's, as a window's surface may be (XRGB, or RGB565 on a 16-bit
  // display); the cache is made in it as the window's is.
  SoftwareCanvas(int width, int height, std::string resource_root = {},
                 Uint32 format = SDL_PIXELFORMAT_ARGB8888);
  ~SoftwareCanvas();
  SoftwareCanvas(const SoftwareCanvas&) = delete;
  SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

  // Builds the world's draw list for this canvas's size and draws it; returns the list.
  const std::vector<DrawCommand>& draw(const World& world);
  void drawList(const std::vector<DrawCommand>& commands);

  uint32_t pixel(int x, int y) const;
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  std::vector<uint32_t> pixels() const;
  bool savePng(const std::string& path) const;

  sdl::SceneRenderer& scene() { return *scene_; }
  SDL_Renderer* renderer() const { return renderer_; }
  Log& log() { return log_; }

 private:
  Log log_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<sdl::SceneRenderer> scene_;
  std::vector<DrawCommand> last_;
};

// Channels of a 0xAARRGGBB pixel.
inline int red(uint32_t p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
inline int green(uint32_t p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
inline int blue(uint32_t p) {
  return static_cast<int>(p & 0xFF);
}

}  // namespace kaiwa::testing
