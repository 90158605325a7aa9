#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/log/log.h"
#include "engine/sdl/png_file.h"
#include "engine/sdl/veil.h"

namespace kaiwa::sdl {

namespace {

// Corner textures are made at most this large and scaled up beyond it, so a huge radius
// costs no more memory than a large one.
constexpr int kMaxCornerTexture = 256;

Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Rect sdlRect(const PixelRect& r) {
  return {r.x, r.y, r.w, r.h};
}

// The box of a bubbled label's bubble: its padding around the placed lines.
void setBubbleBox(DrawCommand& bubble, const DrawCommand& label, const TextPlacement& p) {
  bubble.x = static_cast<float>(p.x) - label.text.bubble_pad_x_px;
  bubble.y = static_cast<float>(p.y) - label.text.bubble_pad_y_px;
  bubble.w = static_cast<float>(p.w) + 2.0f * label.text.bubble_pad_x_px;
  bubble.h = static_cast<float>(p.h) + 2.0f * label.text.bubble_pad_y_px;
}

// The corner radius a shape is drawn with: at most half its shorter side.
int cornerRadius(const DrawCommand& c, const PixelRect& r) {
  return std::min(static_cast<int>(std::lround(std::min(c.radius, 1.0e6f))),
                  std::min(r.w, r.h) / 2);
}

bool softwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The parts of `area` outside `hole`: above, below, left and right of it (some may be empty).
std::array<PixelRect, 4> around(const PixelRect& area, const PixelRect& hole) {
  const PixelRect h = hole.intersect(area);
  if (h.empty()) return {area, PixelRect{}, PixelRect{}, PixelRect{}};
  return {PixelRect{area.x, area.y, area.w, h.y - area.y},
          PixelRect{area.x, h.y + h.h, area.w, area.y + area.h - h.y - h.h},
          PixelRect{area.x, h.y, h.x - area.x, h.h},
          PixelRect{h.x + h.w, h.y, area.x + area.w - h.x - h.w, h.h}};
}

// Copies blocks between two surfaces of one format and size; false when one cannot be locked.
template <typename Blocks>
bool copyBlocks(SDL_Surface* from, SDL_Surface* to, const Blocks& blocks) {
  const bool lock_from = SDL_MUSTLOCK(from), lock_to = SDL_MUSTLOCK(to);
  if (lock_from && SDL_LockSurface(from) != 0) return false;
  if (lock_to && SDL_LockSurface(to) != 0) {
    if (lock_from) SDL_UnlockSurface(from);
    return false;
  }
  const int bpp = to->format->BytesPerPixel;
  auto at = [bpp](SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
           static_cast<std::ptrdiff_t>(x) * bpp;
  };
  for (const PixelRect& b : blocks) {
    if (b.w <= 0 || b.h <= 0) continue;
    for (int y = b.y; y < b.y + b.h; ++y)
      std::memcpy(at(to, b.x, y), at(from, b.x, y), static_cast<size_t>(b.w) * bpp);
  }
  if (lock_to) SDL_UnlockSurface(to);
  if (lock_from) SDL_UnlockSurface(from);
  return true;
}

bool safePath(const std::string& path) {
  return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos &&
         path.find('\0') == std::string::npos;
}

}  // namespace

// --- textures ---------------------------------------------------------------------------

TextureCache::TextureCache(SDL_Renderer* renderer, std::string resource_root, Log& log)
    : renderer_(renderer), root_(std::move(resource_root)), log_(log) {}

TextureCache::~TextureCache() {
  for (auto& [path, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* TextureCache::get(const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  ++loads_;
  SDL_Texture* texture = nullptr;
  if (!safePath(path)) {
    log_.warn("texture: refused path '" + path + "'");
  } else {
    const std::string file = root_ + "/" + path;
    Result<SDL_Surface*> picture = loadPng(file);
    std::string error = picture.reason();
    if (picture) {
      texture = SDL_CreateTextureFromSurface(renderer_, *picture);
      if (!texture) error = SDL_GetError();
      SDL_FreeSurface(*picture);
    }
    if (!texture) {
      log_.warn("texture: cannot load " + path + ": " + error);
    } else {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
  }
  textures_.emplace(path, texture);
  return texture;
}

void TextureCache::reclaim(const std::vector<DrawCommand>& in_use) {
  std::set<std::string, std::less<>> used;
  for (const DrawCommand& c : in_use)
    if (c.kind == DrawKind::Image) used.insert(c.texture);
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) SDL_DestroyTexture(it->second);
    it = textures_.erase(it);
  }
}

// --- the scene --------------------------------------------------------------------------

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string resource_root,
                             std::optional<FontMatch> font, Log& log)
    : renderer_(renderer),
      log_(log),
      textures_(renderer, std::move(resource_root), log),
      text_(renderer, std::move(font), log),
      stretched_(renderer),
      software_(softwareRenderer(renderer)) {
  // A software renderer on a window draws into the window's surface (after a resize, into the
  // new one): the cache takes its format, so that blending rounds the same, and veils go there.
  if (SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer) : nullptr) {
    cache_format_ = SDL_GetWindowPixelFormat(window);
    software_output_ = [window] { return SDL_GetWindowSurface(window); };
  }
}

SceneRenderer::~SceneRenderer() {
  if (cache_) SDL_DestroyTexture(cache_);
  if (cache_pixels_) SDL_FreeSurface(cache_pixels_);
  for (auto& [radius, texture] : corners_)
    if (texture) SDL_DestroyTexture(texture);
}

const std::vector<Uint8>& SceneRenderer::cornerCoverage(int r) {
  std::vector<Uint8>& coverage = corner_coverage_[r];
  if (!coverage.empty()) return coverage;
  // Coverage of each pixel by the disc around the corner's inner point, from the distance of
  // the pixel's centre to the circle: one pixel of smooth edge. Without branches or calls the
  // loop runs on vectors: a large corner is tens of thousands of square roots, on the way to
  // the first frame. Rounded through double: for every float from 0 to 255 that gives what
  // channel()'s lround gives.
  coverage.resize(static_cast<size_t>(r) * static_cast<size_t>(r));
  const float fr = static_cast<float>(r);
  for (int y = 0; y < r; ++y) {
    Uint8* row = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(r);
    const float dy = fr - (static_cast<float>(y) + 0.5f);
    for (int x = 0; x < r; ++x) {
      const float dx = fr - (static_cast<float>(x) + 0.5f);
      const float c = std::clamp(fr - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      row[x] = static_cast<Uint8>(static_cast<int>(static_cast<double>(c * 255.0f) + 0.5));
    }
  }
  return coverage;
}

SDL_Texture* SceneRenderer::corner(int radius, int flip) {
  const int r = std::min(radius, kMaxCornerTexture);
  const int key = r * 4 + flip;
  auto it = corners_.find(key);
  if (it != corners_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r, r, 32, SDL_PIXELFORMAT_ARGB8888)) {
    // Each corner has a texture of its own, mirrored here from one coverage, so that drawing
    // one is a plain copy (a flipped copy costs a software renderer a transformed surface per
    // call).
    const std::vector<Uint8>& coverage = cornerCoverage(r);
    const bool mirror_x = flip & SDL_FLIP_HORIZONTAL, mirror_y = flip & SDL_FLIP_VERTICAL;
    for (int y = 0; y < r; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      const Uint8* from =
          coverage.data() + static_cast<size_t>(mirror_y ? r - 1 - y : y) * static_cast<size_t>(r);
      for (int x = 0; x < r; ++x)
        row[x] = (static_cast<Uint32>(from[mirror_x ? r - 1 - x : x]) << 24) | 0x00FFFFFFu;
    }
    texture = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
  }
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Drawn at its own size, a texel lands on a pixel either way, and a GPU samples one texel
    // instead of four; only the largest is stretched, for larger radii.
    SDL_SetTextureScaleMode(texture,
                            r < kMaxCornerTexture ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  } else {
    log_.warn(std::string("render: cannot make a corner texture: ") + SDL_GetError());
  }
  corners_.emplace(key, texture);
  return texture;
}

bool SceneRenderer::clip(const PixelRect& r) {
  const PixelRect cut = repaint_ ? r.intersect(*repaint_) : r;
  // An empty SDL clip rectangle would mean no clip at all.
  if (cut.empty()) return false;
  SDL_Rect rect = sdlRect(cut);
  SDL_RenderSetClipRect(renderer_, &rect);
  return true;
}

PixelRect SceneRenderer::fillClip(const DrawCommand& c) const {
  if (c.fill >= 1.0f) return c.clip;
  return c.clip.intersect(pixelRect(c.x, c.y, c.w * c.fill, c.h));
}

void SceneRenderer::shape(const DrawCommand& c) {
  const PixelRect area = fillClip(c);
  if (area.empty()) return;
  const PixelRect r = pixelRect(c.x, c.y, c.w, c.h);
  // SDL's software renderer fills a rectangle of no width or height as one pixel wide.
  if (r.empty() || !clip(area)) return;
  const Uint8 red = channel(c.color.r), green = channel(c.color.g), blue = channel(c.color.b);
  const Uint8 alpha = channel(c.color.a);
  SDL_SetRenderDrawColor(renderer_, red, green, blue, alpha);
  // An opaque fill replaces what is below; without blending a software renderer fills rows.
  SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int radius = cornerRadius(c, r);
  if (radius <= 0) {
    SDL_Rect all = sdlRect(r);
    SDL_RenderFillRect(renderer_, &all);
    return;
  }
  if (roundedInOneCall(r, radius, {red, green, blue, alpha})) return;
  auto fill = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    SDL_Rect part{x, y, w, h};
    SDL_RenderFillRect(renderer_, &part);
  };
  fill(r.x + radius, r.y, r.w - 2 * radius, radius);
  fill(r.x, r.y + radius, r.w, r.h - 2 * radius);
  fill(r.x + radius, r.y + r.h - radius, r.w - 2 * radius, radius);
  struct Corner {
    int x, y;
    int flip;
  } corners[] = {{r.x, r.y, SDL_FLIP_NONE},
                 {r.x + r.w - radius, r.y, SDL_FLIP_HORIZONTAL},
                 {r.x, r.y + r.h - radius, SDL_FLIP_VERTICAL},
                 {r.x + r.w - radius, r.y + r.h - radius, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL}};
  for (const Corner& k : corners) {
    SDL_Texture* t = corner(radius, k.flip);
    if (!t) return;
    SDL_SetTextureColorMod(t, red, green, blue);
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_Rect dst{k.x, k.y, radius, radius};
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
  }
}

bool SceneRenderer::roundedInOneCall(const PixelRect& r, int radius, SDL_Color colour) {
  // A GPU pays for each call more than for its pixels; a software renderer would draw the
  // triangles through another, slower path with other pixels. Below three pixels the quarter
  // disc has no texel of full coverage with full neighbours to fill the middle with.
  // Past the corner texture's size the corners are stretched, and a mirrored stretch filters
  // a pixel or two differently from a stretch of the mirrored texture: drawn part by part.
  if (software_ || !shortcuts_ || radius < 3 || radius > kMaxCornerTexture) return false;
  SDL_Texture* t = corner(radius, SDL_FLIP_NONE);
  if (!t) return false;
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  int side = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &side, nullptr);
  // The texel in the disc's inner corner is fully covered: the flat parts sample only it, so
  // the texture gives them the vertex colour, as a fill of that colour would be.
  const float full = (static_cast<float>(side) - 0.5f) / static_cast<float>(side);
  SDL_Vertex vertices[28];
  int indices[42];
  int n = 0, m = 0;
  auto quad = [&](int x, int y, int w, int h, float u0, float v0, float u1, float v1) {
    if (w <= 0 || h <= 0) return;
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
    vertices[n + 0] = {{x0, y0}, colour, {u0, v0}};
    vertices[n + 1] = {{x1, y0}, colour, {u1, v0}};
    vertices[n + 2] = {{x1, y1}, colour, {u1, v1}};
    vertices[n + 3] = {{x0, y1}, colour, {u0, v1}};
    for (int k : {0, 1, 2, 0, 2, 3}) indices[m++] = n + k;
    n += 4;
  };
  const int d = radius;
  quad(r.x + d, r.y, r.w - 2 * d, d, full, full, full, full);
  quad(r.x, r.y + d, r.w, r.h - 2 * d, full, full, full, full);
  quad(r.x + d, r.y + r.h - d, r.w - 2 * d, d, full, full, full, full);
  // The corners mirror the top-left one by their texture coordinates.
  quad(r.x, r.y, d, d, 0, 0, 1, 1);
  quad(r.x + r.w - d, r.y, d, d, 1, 0, 0, 1);
  quad(r.x, r.y + r.h - d, d, d, 0, 1, 1, 0);
  quad(r.x + r.w - d, r.y + r.h - d, d, d, 1, 1, 0, 0);
  return SDL_RenderGeometry(renderer_, t, vertices, n, indices, m) == 0;
}

void SceneRenderer::image(const DrawCommand& c) {
  SDL_Texture* t = textures_.get(c.texture);
  if (!t) return;
  const PixelRect area = fillClip(c);
  if (area.empty()) return;
  const PixelRect r = pixelRect(c.x, c.y, c.w, c.h);
  // SDL's software renderer stretches a copy that reaches past the output into a surface as
  // large as the whole copy: a picture scaled to millions of pixels took gigabytes and crashed
  // inside SDL. Beyond this many outputs' worth it is not drawn.
  constexpr long long kMostOutputs = 16;
  if (software_ && static_cast<long long>(r.w) * r.h >
                       kMostOutputs * static_cast<long long>(output_.w) * output_.h) {
    if (oversized_.insert(c.texture).second)
      log_.warn("render: " + c.texture + " drawn " + std::to_string(r.w) + " x " +
                std::to_string(r.h) + " is too large to draw; left out");
    return;
  }
  SDL_Rect dst = sdlRect(r);
  int flip = (c.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_y ? SDL_FLIP_VERTICAL : 0);
  // SDL stretches the whole picture when the copy lies inside the clip, or reaches past the
  // output (then it stretches into a surface of its own first): a kept stretch is the same.
  const bool whole = r.intersect(area) == r || r.intersect(output_) != r;
  // No copy larger than the output is kept: memory stays within a screen's worth per size.
  const bool small =
      static_cast<long long>(r.w) * r.h <= static_cast<long long>(output_.w) * output_.h;
  if (shortcuts_ && software_ && flip == 0 && whole && small) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (tw != r.w || th != r.h)
      if (SDL_Texture* kept = stretched_.get(c.texture, t, r.w, r.h)) t = kept;
  }
  if (!clip(area)) return;
  SDL_SetTextureColorMod(t, channel(c.color.r), channel(c.color.g), channel(c.color.b));
  SDL_SetTextureAlphaMod(t, channel(c.color.a));
  SDL_RenderCopyEx(renderer_, t, nullptr, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SceneRenderer::drawText(const DrawCommand& c) {
  const RenderedText* text = text_.get(c.text);
  if (!text) return;
  const TextPlacement p = placeText(c, *text);
  if (c.text.bubbled() && !text->lines.empty()) {
    DrawCommand bubble;
    bubble.kind = DrawKind::Shape;
    setBubbleBox(bubble, c, p);
    bubble.color = c.text.bubble_color;
    bubble.radius = c.text.bubble_radius_px;
    bubble.clip = c.clip;
    shape(bubble);
  }
  // Colours are in the texture; the alpha comes here, so a fade renders nothing anew.
  const float a = c.text.color.a > 0.0f ? c.text.color.a : c.text.outline_color.a;
  const Uint8 alpha = channel(a);
  PixelRect area = c.clip;
  if (c.text.max_h_px > 0.0f && p.h < text->height)
    area = area.intersect({c.clip.x, p.y, c.clip.w, p.h});  // never into the row below
  if (area.empty() || !clip(area)) return;
  for (size_t i = 0; i < text->lines.size(); ++i) {
    const TextLine& line = text->lines[i];
    if (!line.texture) continue;
    SDL_Rect dst{p.x + p.line_x[i] + line.x, p.y + line.y, line.texture_w, line.texture_h};
    if (PixelRect{dst.x, dst.y, dst.w, dst.h}.intersect(area).empty()) continue;
    SDL_SetTextureAlphaMod(line.texture, alpha);
    SDL_RenderCopy(renderer_, line.texture, nullptr, &dst);
  }
}

PixelRect SceneRenderer::reach(const DrawCommand& c) {
  PixelRect r;
  switch (c.kind) {
    case DrawKind::Clear:
      r = c.clip;
      break;
    case DrawKind::Shape:
    case DrawKind::Image:
      r = fillClip(c).intersect(pixelRect(c.x, c.y, c.w, c.h));
      break;
    case DrawKind::Text: {
      const RenderedText* text = text_.get(c.text);
      if (!text || text->lines.empty()) break;
      const TextPlacement p = placeText(c, *text);
      if (c.text.bubbled()) {
        DrawCommand bubble;
        setBubbleBox(bubble, c, p);
        r = pixelRect(bubble.x, bubble.y, bubble.w, bubble.h);
      }
      for (size_t i = 0; i < text->lines.size(); ++i) {
        const TextLine& line = text->lines[i];
        r = r.unite({p.x + p.line_x[i] + line.x, p.y + line.y, line.texture_w, line.texture_h});
      }
      r = r.intersect(c.clip);
      break;
    }
  }
  return r.intersect(output_);
}

bool SceneRenderer::drawnWhole(const DrawCommand& c) {
  if (c.kind == DrawKind::Shape)
    return c.radius > static_cast<float>(kMaxCornerTexture) &&
           cornerRadius(c, pixelRect(c.x, c.y, c.w, c.h)) > kMaxCornerTexture;
  if (c.kind != DrawKind::Image) return false;
  if (c.flip_x || c.flip_y) return true;
  SDL_Texture* t = textures_.get(c.texture);
  int tw = 0, th = 0;
  if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0) return false;
  const PixelRect r = pixelRect(c.x, c.y, c.w, c.h);
  return tw != r.w || th != r.h;
}

std::optional<PixelRect> SceneRenderer::changedArea(const std::vector<DrawCommand>& commands,
                                                    const void* out, const void* pixels) {
  const size_t n = commands.size(), m = previous_.size();
  const bool kept = shown_on_ == out && shown_pixels_ == pixels && shown_output_ == output_ &&
                    shown_reach_.size() == m;
  size_t front = 0, back = 0;
  if (kept) {
    front = static_cast<size_t>(
        std::mismatch(commands.begin(), commands.end(), previous_.begin(), previous_.end()).first -
        commands.begin());
    const size_t most = std::min(n, m) - front;
    while (back < most && commands[n - 1 - back] == previous_[m - 1 - back]) ++back;
  }
  // Equal commands reach the same pixels: only the changed middle is measured.
  reach_.resize(n);
  std::copy_n(shown_reach_.begin(), front, reach_.begin());
  std::copy_n(shown_reach_.end() - static_cast<std::ptrdiff_t>(back), back,
              reach_.end() - static_cast<std::ptrdiff_t>(back));
  for (size_t i = front; i < n - back; ++i) reach_[i] = reach(commands[i]);
  if (!kept) return std::nullopt;
  PixelRect area;
  for (size_t j = front; j < m - back; ++j) area = area.unite(shown_reach_[j]);
  for (size_t i = front; i < n - back; ++i) area = area.unite(reach_[i]);
  for (bool grown = !area.empty(); grown;) {
    grown = false;
    for (size_t i = 0; i < n; ++i) {
      const PixelRect part = reach_[i].intersect(area);
      if (part.empty() || part == reach_[i] || !drawnWhole(commands[i])) continue;
      area = area.unite(reach_[i]);
      grown = true;
    }
  }
  return area;
}

std::optional<PixelRect> SceneRenderer::textBounds(const DrawCommand& c) {
  if (c.kind != DrawKind::Text) return std::nullopt;
  const RenderedText* text = text_.get(c.text);
  if (!text || text->lines.empty()) return std::nullopt;
  const TextPlacement p = placeText(c, *text);
  return PixelRect{p.x, p.y, p.w, p.h};
}

void SceneRenderer::command(const DrawCommand& c) {
  if (c.clip.empty()) return;  // an empty SDL clip rectangle would mean "no clip"
  switch (c.kind) {
    case DrawKind::Clear: {
      if (!clip(c.clip)) break;
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, channel(c.color.r), channel(c.color.g), channel(c.color.b),
                             255);
      SDL_Rect all = sdlRect(c.clip);
      SDL_RenderFillRect(renderer_, &all);
      break;
    }
    case DrawKind::Shape:
      shape(c);
      break;
    case DrawKind::Image:
      image(c);
      break;
    case DrawKind::Text:
      drawText(c);
      break;
  }
}

std::optional<PixelRect> SceneRenderer::flatFill(const DrawCommand& c) const {
  if (c.clip.empty()) return std::nullopt;
  if (c.kind == DrawKind::Clear) return c.clip;
  if (c.kind != DrawKind::Shape || channel(c.color.a) != 255) return std::nullopt;
  const PixelRect r = pixelRect(c.x, c.y, c.w, c.h);
  if (cornerRadius(c, r) > 0) return std::nullopt;
  return fillClip(c).intersect(r);
}

void SceneRenderer::fillFlat(const DrawCommand& c, const PixelRect& area) {
  if (area.empty() || !clip(area)) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, channel(c.color.r), channel(c.color.g), channel(c.color.b),
                         255);
  SDL_Rect all = sdlRect(area);
  SDL_RenderFillRect(renderer_, &all);
}

SceneRenderer::Cover SceneRenderer::planOverdraw(const std::vector<DrawCommand>& commands,
                                                 size_t begin, size_t end, bool painted) {
  // From the top down, the largest opaque flat fill so far: every pixel in it is replaced by
  // what lies above the commands below it. One rectangle rather than their union keeps this
  // linear, and a scene's backdrop is one rectangle.
  covers_.assign(end - begin, PixelRect{});
  under_.assign(end - begin, PixelRect{});
  std::vector<size_t>& changes = cover_changes_;
  changes.clear();
  PixelRect cover;
  size_t lowest_other = end;  // the lowest command that shows and is no flat fill
  auto area = [](const PixelRect& r) { return static_cast<long long>(r.w) * r.h; };
  for (size_t i = end; i-- > begin;) {
    const DrawCommand& c = commands[i];
    if (!cover.empty() && c.clip.intersect(cover) == c.clip) {
      covers_[i - begin] = c.clip;  // nothing of it shows
      continue;
    }
    const std::optional<PixelRect> fill = flatFill(c);
    if (!fill) {
      lowest_other = i;
      continue;
    }
    under_[i - begin] = cover;
    if (!cover.empty()) covers_[i - begin] = fill->intersect(cover);
    if (area(*fill) > area(cover)) {
      cover = *fill;
      changes.push_back(i);
    }
  }
  Cover out{cover, std::nullopt};
  if (begin != 0) return out;  // a range over other pixels cannot start with a clear
  // The fill to clear the output with instead of drawing: one with only flat fills below it,
  // none of which shows inside it, and every pixel outside it painted by some command (or none
  // outside it). Of those, the one that would have drawn the most.
  long long best = 0;
  for (size_t k : changes) {
    if (k >= lowest_other) continue;
    const PixelRect fill = *flatFill(commands[k]);
    if (!painted && fill.intersect(output_) != output_) continue;
    bool clean = true;
    for (size_t j = begin; j < k && clean; ++j) {
      const PixelRect& hidden = covers_[j - begin];
      if (hidden == commands[j].clip) continue;
      clean = flatFill(commands[j])->intersect(fill).empty() ||
              fill.intersect(under_[j - begin]) == fill;
    }
    const long long saved = area(fill) - area(covers_[k - begin]);
    if (clean && saved > best) {
      best = saved;
      out.clear_with = k;
    }
  }
  return out;
}

void SceneRenderer::drawRange(const std::vector<DrawCommand>& commands, size_t begin, size_t end,
                              int w, int h) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const PixelRect output{0, 0, w, h};
  // The first command paints the whole output (a letterbox's bars): no pixel is left as it was.
  const bool letterbox_drawn = begin == 0 && !commands.empty() &&
                               commands.front().kind == DrawKind::Clear &&
                               commands.front().clip == output;
  Cover cover;
  if (shortcuts_)
    cover = planOverdraw(commands, begin, end, letterbox_drawn);
  else
    covers_.clear();
  // From the frame's start the output may be cleared in a backdrop's colour, which a GPU does
  // without shading a pixel; the flat fills below it then draw what shows of them around it.
  const std::optional<size_t> clear_with = cover.clear_with;
  auto clearTo = [&](const Color& colour) {
    SDL_SetRenderDrawColor(renderer_, channel(colour.r), channel(colour.g), channel(colour.b), 255);
    if (!repaint_) {
      SDL_RenderClear(renderer_);
    } else if (clip(*repaint_)) {  // a clear would ignore the clip
      SDL_Rect all = sdlRect(*repaint_);
      SDL_RenderFillRect(renderer_, &all);
    }
  };
  if (clear_with) {
    clearTo(commands[*clear_with].color);
  } else if (begin == 0 && !letterbox_drawn && cover.area.intersect(output) != output) {
    // The letterbox; a camera that fills the whole output clears it anyway.
    clearTo(Color{0.0f, 0.0f, 0.0f, 1.0f});
  }
  for (size_t i = begin; i < end; ++i) {
    const DrawCommand& c = commands[i];
    if (clear_with && i == *clear_with) continue;
    if (repaint_ && reach_[i].intersect(*repaint_).empty()) continue;
    const PixelRect hidden = covers_.empty() ? PixelRect{} : covers_[i - begin];
    if (hidden.empty()) {
      command(c);
      continue;
    }
    if (hidden == c.clip) continue;
    // A flat fill partly under a later opaque one: only the bands around that one.
    const PixelRect a = *flatFill(c);
    fillFlat(c, {a.x, a.y, a.w, hidden.y - a.y});
    fillFlat(c, {a.x, hidden.y + hidden.h, a.w, a.y + a.h - hidden.y - hidden.h});
    fillFlat(c, {a.x, hidden.y, hidden.x - a.x, hidden.h});
    fillFlat(c, {hidden.x + hidden.w, hidden.y, a.x + a.w - hidden.x - hidden.w, hidden.h});
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::dropCache() {
  if (cache_) SDL_DestroyTexture(cache_);
  cache_ = nullptr;
  if (cache_pixels_) SDL_FreeSurface(cache_pixels_);
  cache_pixels_ = nullptr;
  cache_w_ = cache_h_ = 0;
  cached_.clear();
  rebuilt_unused_ = false;
}

SDL_Surface* SceneRenderer::pixelOutput(int w, int h) const {
  SDL_Surface* out = software_ && software_output_ ? software_output_() : nullptr;
  return out && out->w == w && out->h == h && out->pixels ? out : nullptr;
}

bool SceneRenderer::keepOutputPixels(SDL_Surface* out) {
  if (!cache_pixels_)
    cache_pixels_ = SDL_CreateRGBSurfaceWithFormat(0, out->w, out->h, out->format->BitsPerPixel,
                                                   out->format->format);
  if (!cache_pixels_) return false;
  cache_w_ = out->w, cache_h_ = out->h;
  SDL_RenderFlush(renderer_);  // the bottom's queued commands land on the output first
  return copyBlocks(out, cache_pixels_, std::array{PixelRect{0, 0, out->w, out->h}});
}

bool SceneRenderer::copyCacheToOutput(const PixelRect& area, const PixelRect& skip) {
  SDL_Surface* out = pixelOutput(output_.w, output_.h);
  if (!out || !cache_pixels_) return false;
  SDL_RenderFlush(renderer_);
  // Each pixel once, none of them inside the skipped block.
  return copyBlocks(cache_pixels_, out, around(area.intersect(output_), skip));
}

size_t SceneRenderer::cachedBottom(const std::vector<DrawCommand>& commands, int w, int h,
                                   bool repaintable) {
  // The changing top may be at most this share of the list; a change further down would
  // cost a redraw of the cache on most frames.
  constexpr size_t kTopShare = 2;
  if (!shortcuts_ || cache_failed_ || w <= 0 || h <= 0 || commands.empty()) return 0;
  if ((cache_ || cache_pixels_) && (cache_w_ != w || cache_h_ != h)) dropCache();
  // A kept copy of the output is only good for an output of its size and format.
  if (cache_pixels_) {
    SDL_Surface* out = pixelOutput(w, h);
    if (!out || out->format->format != cache_pixels_->format->format) dropCache();
  }
  // How many commands from the bottom are as they were last frame, knowing the first `from`.
  auto unchangedFrom = [&](size_t from) {
    if (from > previous_.size()) return from;
    return static_cast<size_t>(
        std::mismatch(commands.begin() + static_cast<std::ptrdiff_t>(from), commands.end(),
                      previous_.begin() + static_cast<std::ptrdiff_t>(from), previous_.end())
            .first -
        commands.begin());
  };
  if ((cache_ || cache_pixels_) && !cached_.empty() && cached_.size() <= commands.size() &&
      std::equal(cached_.begin(), cached_.end(), commands.begin())) {
    // Last frame's list began with the cached bottom too (it was drawn from it, or matched it).
    // What moved just above the cache when it was drawn has settled since: the cache is drawn
    // again to hold it, so that the rest of a fade copies one texture instead of redrawing it.
    const size_t still = unchangedFrom(cached_.size());
    // A frame that can be repainted where it changed only needs the cache where it changed: a
    // cache drawn again for what settled would cost a whole frame, unless only a veil is left
    // above it.
    const bool grown = still > cached_.size() && still < commands.size() &&
                       (!repaintable || still + 1 == commands.size());
    if (!grown || rebuilt_unused_) {
      ++cache_counts_.reuses;
      rebuilt_unused_ = false;
      return cached_.size();
    }
  }
  cached_.clear();
  const size_t same = unchangedFrom(0);
  const size_t top = commands.size() - same;
  // A cache drawn last frame and already stale: the changes are not at the top; wait a frame
  // before trying again, so that such a scene pays for at most every other cache.
  if (same == 0 || top == 0 || top * kTopShare > commands.size() || rebuilt_unused_) {
    rebuilt_unused_ = false;
    return 0;
  }
  if (SDL_Surface* out = pixelOutput(w, h)) {
    // The bottom goes on the output as it would without a cache, and its pixels are kept.
    if (cache_) dropCache();
    drawRange(commands, 0, same, w, h);
    if (!keepOutputPixels(out)) {
      log_.write(std::string("render: no layer cache, every frame draws everything: ") +
                 SDL_GetError());
      dropCache();
      cache_failed_ = true;
      return 0;
    }
    bottom_on_output_ = true;
  } else {
    if (cache_pixels_) dropCache();
    if (!drawIntoCacheTexture(commands, same, w, h)) return 0;
  }
  cached_.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(same));
  ++cache_counts_.rebuilds;
  rebuilt_unused_ = true;
  return same;
}

bool SceneRenderer::drawIntoCacheTexture(const std::vector<DrawCommand>& commands, size_t same,
                                         int w, int h) {
  if (!cache_) {
    if (!SDL_RenderTargetSupported(renderer_) ||
        !(cache_ = SDL_CreateTexture(renderer_, cache_format_, SDL_TEXTUREACCESS_TARGET, w, h))) {
      log_.write(std::string("render: no layer cache, every frame draws everything: ") +
                 SDL_GetError());
      cache_failed_ = true;
      return false;
    }
    SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
    cache_w_ = w, cache_h_ = h;
  }
  if (SDL_SetRenderTarget(renderer_, cache_) != 0) {
    log_.warn(std::string("render: cannot draw into the layer cache: ") + SDL_GetError());
    dropCache();
    cache_failed_ = true;
    return false;
  }
  drawRange(commands, 0, same, w, h);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

std::optional<PixelRect> SceneRenderer::veilArea(const std::vector<DrawCommand>& commands,
                                                 size_t bottom, int w, int h) const {
  if (commands.size() != bottom + 1) return std::nullopt;
  const DrawCommand& c = commands[bottom];
  if (c.kind != DrawKind::Shape || c.clip.empty()) return std::nullopt;
  const PixelRect r = pixelRect(c.x, c.y, c.w, c.h);
  const Uint8 alpha = channel(c.color.a);
  if (cornerRadius(c, r) > 0 || alpha == 0 || alpha == 255) return std::nullopt;
  const PixelRect area = fillClip(c).intersect(r).intersect({0, 0, w, h});
  if (area.empty()) return std::nullopt;
  return area;
}

bool SceneRenderer::drawVeiledCache(const DrawCommand& veil, const PixelRect& area, int w, int h) {
  const SDL_Color colour{channel(veil.color.r), channel(veil.color.g), channel(veil.color.b),
                         channel(veil.color.a)};
  const SDL_Rect rect = sdlRect(area);
  const bool whole = area == PixelRect{0, 0, w, h};
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!software_) {
    // A black veil is the cache copied darker; any other colour is blended as drawn.
    if (colour.r != 0 || colour.g != 0 || colour.b != 0) return false;
    // Around the veil (a letterbox's bars) the cache is copied as it is, and only there:
    // every pixel is filled once.
    if (!whole) {
      const SDL_Rect around[] = {{0, 0, w, rect.y},
                                 {0, rect.y + rect.h, w, h - rect.y - rect.h},
                                 {0, rect.y, rect.x, rect.h},
                                 {rect.x + rect.w, rect.y, w - rect.x - rect.w, rect.h}};
      for (const SDL_Rect& part : around)
        if (part.w > 0 && part.h > 0) SDL_RenderCopy(renderer_, cache_, &part, &part);
    }
    const Uint8 keep = static_cast<Uint8>(255 - colour.a);
    SDL_SetTextureColorMod(cache_, keep, keep, keep);
    SDL_RenderCopy(renderer_, cache_, &rect, &rect);
    SDL_SetTextureColorMod(cache_, 255, 255, 255);
    return true;
  }
  SDL_Surface* out = software_output_ ? software_output_() : nullptr;
  if (!out || !veilFormatSupported(out->format->format) || area.x + area.w > out->w ||
      area.y + area.h > out->h)
    return false;
  auto at = [&](SDL_Surface* s) {
    return static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(area.y) * s->pitch +
           static_cast<std::ptrdiff_t>(area.x) * 4;
  };
  if (cache_pixels_) {
    // The kept pixels, veiled on their way to the output; on the frame that drew the bottom
    // there, the veil goes on them in place.
    if (bottom_on_output_)
      SDL_RenderFlush(renderer_);
    else if (!copyCacheToOutput(output_, area))
      return false;
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    SDL_Surface* below = bottom_on_output_ ? out : cache_pixels_;
    applyVeilFrom(at(below), below->pitch, at(out), out->pitch, area.w, area.h, out->format->format,
                  colour);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
  }
  // The copy lands in the output surface when the queued commands run; the veil then goes on
  // those pixels, before anything else is drawn over them.
  SDL_RenderCopy(renderer_, cache_, nullptr, nullptr);
  SDL_RenderFlush(renderer_);
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
  applyVeil(at(out), out->pitch, area.w, area.h, out->format->format, colour);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return true;
}

void SceneRenderer::draw(const std::vector<DrawCommand>& commands) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  output_ = {0, 0, w, h};
  bottom_on_output_ = false;
  SDL_Surface* out = shortcuts_ ? pixelOutput(w, h) : nullptr;
  // Where the last frame's pixels stay: the software window's surface, or a kept GPU output.
  const void* keeper = out ? static_cast<const void*>(out)
                           : (shortcuts_ && output_kept_ && !software_ ? renderer_ : nullptr);
  const void* kept_pixels = out ? out->pixels : nullptr;
  std::optional<PixelRect> changed =
      keeper ? changedArea(commands, keeper, kept_pixels) : std::nullopt;
  const size_t bottom = cachedBottom(commands, w, h, changed.has_value());
  const std::optional<PixelRect> veil =
      bottom > 0 ? veilArea(commands, bottom, w, h) : std::nullopt;
  // A bottom just drawn on the output, and a veil, cover every pixel anyway.
  if (!bottom_on_output_ && !veil) repaint_ = changed;
  if (repaint_ && !repaint_->empty()) ++cache_counts_.repaints;
  if (repaint_ && repaint_->empty()) {
    // Nothing on screen changed (a command moved within what it covers, or out of sight).
  } else if (bottom == 0) {
    drawRange(commands, 0, commands.size(), w, h);
  } else if (veil && drawVeiledCache(commands[bottom], *veil, w, h)) {
    ++cache_counts_.veils;
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Under the top's largest opaque flat fill the cache would only be drawn over.
    PixelRect hidden;
    for (size_t i = bottom; i < commands.size(); ++i)
      if (const std::optional<PixelRect> fill = flatFill(commands[i]))
        if (static_cast<long long>(fill->w) * fill->h > static_cast<long long>(hidden.w) * hidden.h)
          hidden = *fill;
    if (cache_pixels_) {
      if (!bottom_on_output_) copyCacheToOutput(repaint_.value_or(output_), hidden);
    } else {
      for (const PixelRect& part : around(repaint_.value_or(output_), hidden)) {
        if (part.empty()) continue;
        const SDL_Rect r = sdlRect(part);
        SDL_RenderCopy(renderer_, cache_, &r, &r);
      }
    }
    drawRange(commands, bottom, commands.size(), w, h);
  }
  repaint_.reset();
  shown_on_ = keeper;
  shown_pixels_ = kept_pixels;
  shown_output_ = output_;
  if (keeper) shown_reach_.swap(reach_);
  if (shortcuts_) previous_ = commands;
  text_.endFrame();
  stretched_.endFrame();
}

void SceneRenderer::setShortcuts(bool on) {
  shortcuts_ = on;
  if (!on) {
    shown_on_ = nullptr;
    dropCache();
    previous_.clear();
  }
}

void SceneRenderer::setSoftwareOutput(std::function<SDL_Surface*()> output) {
  software_output_ = std::move(output);
}

void SceneRenderer::setCacheFormat(Uint32 format) {
  if (format == cache_format_) return;
  cache_format_ = format;
  dropCache();
}

void SceneRenderer::redrawAll() {
  shown_on_ = nullptr;
}

void SceneRenderer::setOutputKept(bool kept) {
  output_kept_ = kept;
  shown_on_ = nullptr;
}

void SceneRenderer::targetsReset() {
  shown_on_ = nullptr;
  cached_.clear();
  rebuilt_unused_ = false;
  stretched_.clear();  // kept stretches are targets too
}

void SceneRenderer::reclaim(const std::vector<DrawCommand>& in_use) {
  shown_on_ = nullptr;
  dropCache();
  stretched_.clear();
  textures_.reclaim(in_use);
  text_.reclaim(in_use);
  for (auto& [radius, texture] : corners_)
    if (texture) SDL_DestroyTexture(texture);
  corners_.clear();
  corner_coverage_.clear();
}

}  // namespace kaiwa::sdl
