#pragma once
// Draws a frame's draw list (engine/render/draw_list.h) with an SDL_Renderer. The window
// uses it with whatever renderer SDL gives it; tests and benchmarks use it with a software
// renderer on a plain SDL_Surface, with no window and no display, so what they check is what
// the window shows.
//
// It owns the frame's shared resources: textures loaded once per resource path (PNG through
// png_file.h), anti-aliased quarter-circle textures for rounded corners (one per radius), and
// the text renderer. Everything here belongs to the SDL_Renderer, which must outlive it.
//
// Frames in which only the top of the list changes (a fade over a still scene) draw the
// unchanged bottom once into a target texture and then only that texture and the top: the
// bottom must have been the same for two frames running, and the changing top must be a small
// part of the list. Copying the texture replaces the pixels exactly, so the picture is the
// same as drawing every command. A new output size, lost targets or a change below drop it.
// A top that is one translucent flat rectangle (the fade itself) is not blended over the copy:
// a GPU copies the cache darkened, a software renderer gets the veiled pixels computed from the
// cache (veil.h) on its output, the same pixels its own blending gives.
//
// A software renderer whose output surface is known keeps the cache as a copy of that surface's
// pixels instead of a target texture: the bottom is drawn on the output as without a cache and
// copied aside, and a veiled frame is computed from the copy straight onto the output, one pass
// over the pixels instead of a copy and then a veil.
//
// Such an output also keeps the last frame's pixels, so a frame repaints only where the list
// changed: the rectangle around every command that is new, gone or different (as it was and as
// it is). There every command that reaches into it is drawn again, cut to it; a stretched or
// mirrored picture, which SDL would sample differently when cut, widens the rectangle to hold
// it whole. Outside it the commands that touch a pixel are the same, in the same order, as last
// frame. redrawAll() forgets the kept pixels (an expose, a new surface).

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/stretch_cache.h"
#include "engine/sdl/text_renderer.h"

namespace kaiwa {
class Log;
}

namespace kaiwa::sdl {

// Textures by resource path ("Faces/face_00.png"), each loaded once; a path that cannot be
// loaded is logged once and then drawn as nothing.
class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, std::string resource_root, Log& log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  SDL_Texture* get(const std::string& path);
  // Drops every texture the given commands do not use.
  void reclaim(const std::vector<DrawCommand>& in_use);
  size_t size() const { return textures_.size(); }
  // How many loads were attempted (a cache hit loads nothing).
  size_t loads() const { return loads_; }

 private:
  SDL_Renderer* renderer_;
  std::string root_;
  Log& log_;
  std::map<std::string, SDL_Texture*, std::less<>> textures_;  // null: failed
  size_t loads_ = 0;
};

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, std::string resource_root, std::optional<FontMatch> font,
                Log& log);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the whole output to black (the letterbox) and draws the commands.
  void draw(const std::vector<DrawCommand>& commands);
  // Drops textures and rendered texts the given commands do not use, and the cached bottom.
  void reclaim(const std::vector<DrawCommand>& in_use);

  // Off: every frame draws every command as it is, none taken from the layer cache, none left
  // out under a later opaque one and no picture from a kept stretch (the shortcuts' pixels
  // are compared against this).
  void setShortcuts(bool on);
  // For a software renderer made for a surface (a window's is found by itself): the pixel
  // format of the cache texture, which must be the output's so that blending into it rounds
  // as blending into the output does, and where the output's pixels are, so that a veil over
  // the cached scene is laid on them in place. Without an output, veils are blended.
  void setCacheFormat(Uint32 format);
  void setSoftwareOutput(std::function<SDL_Surface*()> output);
  // Target textures lost their pixels (SDL_RENDER_TARGETS_RESET): the bottom is drawn again.
  void targetsReset();
  // The output may not hold the last frame any more: the next frame is drawn whole.
  void redrawAll();
  // On a GPU renderer: the output keeps its pixels from one frame to the next (a
  // single-buffered window), so a frame is drawn only where it changed, as on a software
  // window. The caller makes the next frame whole (redrawAll) whenever the pixels may be gone.
  void setOutputKept(bool kept);
  struct CacheCounts {
    long long rebuilds = 0;  // frames that drew the bottom into the cache
    long long reuses = 0;    // frames that copied the cache instead
    long long veils = 0;     // of those, frames whose top was a veil computed from the cache
    long long repaints = 0;  // frames drawn only where the list changed (not nowhere)
  };
  const CacheCounts& cacheCounts() const { return cache_counts_; }

  // The pixels a text command covers, or nothing when it draws nothing.
  std::optional<PixelRect> textBounds(const DrawCommand& command);

  TextureCache& textures() { return textures_; }
  const StretchCache& stretches() const { return stretched_; }
  TextRenderer& text() { return text_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  // Cuts what follows to `r` (and to the repainted area); false: nothing of it would show.
  bool clip(const PixelRect& r);
  // The pixels a command may change, within its clip and the output (empty: none).
  PixelRect reach(const DrawCommand& c);
  // A copy SDL samples by the whole picture (stretched or mirrored): never cut by a repaint.
  bool drawnWhole(const DrawCommand& c);
  // Where this frame's list differs from the one the output shows, with reach_ filled for it;
  // nothing: draw it whole.
  // `out` is where the output's pixels are kept and `pixels` their memory, if known.
  std::optional<PixelRect> changedArea(const std::vector<DrawCommand>& commands, const void* out,
                                       const void* pixels);
  // Commands [begin, end); from the first command, the letterbox is cleared first.
  void drawRange(const std::vector<DrawCommand>& commands, size_t begin, size_t end, int w, int h);
  void command(const DrawCommand& c);
  // What an opaque flat rectangle (a clear, an opaque square-cornered shape) replaces, pixel
  // for pixel; nothing for any other command.
  std::optional<PixelRect> flatFill(const DrawCommand& c) const;
  void fillFlat(const DrawCommand& c, const PixelRect& area);
  // The largest opaque flat fill of a range, and the fill the output may be cleared with
  // instead of drawing it, if any.
  struct Cover {
    PixelRect area;
    std::optional<size_t> clear_with;
  };
  // Fills covers_ for commands [begin, end): the part of each that later opaque flat fills of
  // the range hide (the whole clip: not drawn at all; else only a flat fill is cut).
  // `painted`: the range's first command paints every pixel of the output.
  Cover planOverdraw(const std::vector<DrawCommand>& commands, size_t begin, size_t end,
                     bool painted);
  // How many commands from the bottom this frame takes from the cache (0: none), drawing
  // them into it first when the cache does not hold them yet. `repaintable`: the frame can be
  // repainted where it changed.
  size_t cachedBottom(const std::vector<DrawCommand>& commands, int w, int h, bool repaintable);
  // Draws the bottom `same` commands into the cache texture (made first when there is none).
  bool drawIntoCacheTexture(const std::vector<DrawCommand>& commands, size_t same, int w, int h);
  void dropCache();
  // The software output's surface when it is w × h, the size the renderer draws at.
  SDL_Surface* pixelOutput(int w, int h) const;
  // Copies the output's pixels aside as the cache (false: not possible, no cache).
  bool keepOutputPixels(SDL_Surface* out);
  // Puts the cached bottom on the output within `area`, except inside `skip`; false when it
  // could not.
  bool copyCacheToOutput(const PixelRect& area, const PixelRect& skip);
  // The pixels a top of one translucent flat rectangle (a fade) covers, when that is the top.
  std::optional<PixelRect> veilArea(const std::vector<DrawCommand>& commands, size_t bottom, int w,
                                    int h) const;
  // Draws the cache with the veil over `area` in one pass of our own; false: not done, draw
  // the veil as usual.
  bool drawVeiledCache(const DrawCommand& veil, const PixelRect& area, int w, int h);
  void shape(const DrawCommand& c);
  // A rounded rectangle as one call of textured triangles, on a GPU; false: not drawn so.
  bool roundedInOneCall(const PixelRect& r, int radius, SDL_Color colour);
  void image(const DrawCommand& c);
  void drawText(const DrawCommand& c);
  // White quarter disc of radius r, alpha = coverage: the top-left corner, or the one `flip`
  // (SDL_RendererFlip bits) mirrors it to.
  SDL_Texture* corner(int radius, int flip);
  // Alpha of the top-left corner of radius r, a row after another; made once per radius.
  const std::vector<Uint8>& cornerCoverage(int r);
  // The fill amount's cut, within the command's clip.
  PixelRect fillClip(const DrawCommand& c) const;

  SDL_Renderer* renderer_;
  Log& log_;
  TextureCache textures_;
  TextRenderer text_;
  StretchCache stretched_;                             // used on a software renderer only
  std::map<int, SDL_Texture*> corners_;                // by radius * 4 + flip
  std::map<int, std::vector<Uint8>> corner_coverage_;  // by radius
  std::set<std::string, std::less<>> oversized_;  // pictures left out as too large, logged once

  const bool software_;  // blending here is per pixel on the CPU
  PixelRect output_;     // of the frame being drawn
  bool shortcuts_ = true;
  std::vector<PixelRect> covers_;  // by command of the range being drawn
  std::vector<PixelRect> under_;   // the cover above each flat fill of the range
  std::vector<size_t> cover_changes_;
  Uint32 cache_format_ = SDL_PIXELFORMAT_ARGB8888;
  SDL_Texture* cache_ = nullptr;
  SDL_Surface* cache_pixels_ = nullptr;  // the cache of a software output, instead of cache_
  bool bottom_on_output_ = false;        // this frame drew the cached bottom on the output itself
  int cache_w_ = 0, cache_h_ = 0;
  std::function<SDL_Surface*()> software_output_;
  std::vector<DrawCommand> cached_;    // the bottom whose picture the cache holds
  std::vector<DrawCommand> previous_;  // the last frame's list
  // Repainting: what an output that keeps its pixels shows (previous_, drawn there whole or
  // repainted), the reach of each of its commands, and this frame's.
  bool output_kept_ = false;  // a GPU output that keeps its pixels (the window's surface does)
  const void* shown_on_ = nullptr;
  const void* shown_pixels_ = nullptr;
  PixelRect shown_output_;
  std::vector<PixelRect> shown_reach_;
  std::vector<PixelRect> reach_;
  std::optional<PixelRect> repaint_;  // this frame draws only here
  bool rebuilt_unused_ = false;       // the last frame drew a cache that was not reused yet
  bool cache_failed_ = false;
  CacheCounts cache_counts_;
};

}  // namespace kaiwa::sdl
