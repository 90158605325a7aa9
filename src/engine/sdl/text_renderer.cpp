/*
 * Turns text styles into line textures and works out where they land. TextRenderer::get() first
 * compares the style with the one at the same position in the previous frame's look-ups, then
 * searches by key, and only then lays the text out, sets the shared face to the chosen size and
 * renders each line. Entries sit in a list with the most recently used in front, and each carries
 * the frame it was last used in. endFrame() relies on both to trim to the budget, so it has to run
 * once after a frame's look-ups; placeText() needs only the finished text and its draw command.
 */
#include "engine/sdl/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/text/line_break.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace kaiwa::sdl {

namespace {

// Lines below this depth of a block, or past this many, are not rendered: that bounds a
// label's memory whatever its text and line spacing.
constexpr int kMaxBlockPixels = 16384;
constexpr size_t kMaxLines = 1024;

Uint8 channel(float v) {
  // Rounds to the nearest step: 0.5 gives 127.5 and so 128; values outside 0 to 1 are clamped
  // first.
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color opaque(const Color& c) {
  return {channel(c.r), channel(c.g), channel(c.b), 255};
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Straight-alpha "over" of `top` onto `bottom` at (dx, dy); both ARGB8888. SDL's own blit
// darkens edges drawn over transparent pixels, which would show as a grey fringe.
void over(SDL_Surface* top, SDL_Surface* bottom, int dx, int dy) {
  for (int y = 0; y < top->h; ++y) {
    int by = y + dy;
    if (by < 0 || by >= bottom->h) continue;
    auto* src =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(top->pixels) + y * top->pitch);
    auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(bottom->pixels) + by * bottom->pitch);
    for (int x = 0; x < top->w; ++x) {
      int bx = x + dx;
      if (bx < 0 || bx >= bottom->w) continue;
      Uint32 s = src[x];
      Uint32 d = dst[bx];
      float sa = static_cast<float>(s >> 24) / 255.0f;
      // A clear source pixel leaves the bottom as it is, and past this point oa is above zero, so
      // the division in mix is defined.
      if (sa <= 0.0f) continue;
      float da = static_cast<float>(d >> 24) / 255.0f;
      float oa = sa + da * (1.0f - sa);
      auto mix = [&](int shift) {
        float sc = static_cast<float>((s >> shift) & 0xFF);
        float dc = static_cast<float>((d >> shift) & 0xFF);
        // The colour is weighted by alpha and divided by the resulting alpha. With sa 0.5, 200
        // over an opaque 100 gives 150; over a fully transparent pixel it gives 200, whatever
        // colour that pixel holds.
        float v = (sc * sa + dc * da * (1.0f - sa)) / oa;
        return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
      };
      dst[bx] = (static_cast<Uint32>(std::lround(oa * 255.0f)) << 24) | mix(16) | mix(8) | mix(0);
    }
  }
}

// Takes ownership of the surface: it is either returned in the wrapper or freed after conversion,
// so the caller must not free it. Null comes back for null input or a failed conversion.
Surface toArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return Surface(s);
  Surface converted(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
  SDL_FreeSurface(s);
  return converted;
}

// True for an empty line too. Only ASCII spaces and tabs count, so a line of full-width spaces is
// still rendered.
bool blank(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

TextPlacement placeText(const DrawCommand& c, const RenderedText& text) {
  TextPlacement p;
  const bool tight = c.text.bubbled();
  const int block_w =
      c.text.wrap_px > 0.0f && !tight ? static_cast<int>(std::floor(c.text.wrap_px)) : text.width;
  // Far past any output an anchor is as good as a billion pixels away: clamped first, its
  // rounding and the sums below stay within an int instead of wrapping back onto the screen.
  // An anchor that is no number is as far away as any (std::clamp would pass it through).
  static constexpr float kFar = 1 << 30;
  auto near = [](float v) { return std::isnan(v) ? kFar : std::clamp(v, -kFar, kFar); };
  const long ax = std::lround(near(c.x));
  const long ay = std::lround(near(c.y));
  long x = ax;
  if (c.text.align == HAlign::Center) x = ax - block_w / 2;
  if (c.text.align == HAlign::Right) x = ax - block_w;
  // A boxed text too tall even at its smallest size keeps to its box: what passes it is cut.
  int block_h = text.height;
  if (c.text.max_h_px > 0.0f)
    block_h = std::min(block_h, static_cast<int>(std::floor(c.text.max_h_px)));
  long y = ay;
  if (c.text.valign == VAlign::Middle) y = ay - block_h / 2;
  if (c.text.valign == VAlign::Bottom) y = ay - block_h;
  p.x = static_cast<int>(x);
  p.y = static_cast<int>(y);
  p.w = block_w;
  p.h = block_h;
  for (const TextLine& line : text.lines) {
    int lx = 0;
    if (c.text.align == HAlign::Center) lx = (block_w - line.w) / 2;
    // In a bubbled label the right-aligned block still ends at the anchor, but its lines all start
    // at the block's left edge.
    if (c.text.align == HAlign::Right && !tight) lx = block_w - line.w;
    p.line_x.push_back(lx);
  }
  return p;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::optional<FontMatch> font, Log& log,
                           size_t budget_bytes)
    : renderer_(renderer), font_(std::move(font)), log_(log), budget_(budget_bytes) {}

TextRenderer::~TextRenderer() {
  for (Entry& e : entries_)
    for (TextLine& l : e.text.lines)
      if (l.texture) SDL_DestroyTexture(l.texture);
}

bool TextRenderer::sameText(const TextStyle& a, const TextStyle& b) {
  // Every field the key holds, compared exactly (the key rounds some); alpha and position are
  // applied when drawing, and the bubble is drawn apart.
  return a.font_px == b.font_px && a.color.r == b.color.r && a.color.g == b.color.g &&
         a.color.b == b.color.b && a.outline_px == b.outline_px &&
         a.outline_color.r == b.outline_color.r && a.outline_color.g == b.outline_color.g &&
         a.outline_color.b == b.outline_color.b && a.outline_color.a == b.outline_color.a &&
         a.wrap_px == b.wrap_px && a.line_spacing == b.line_spacing && a.max_h_px == b.max_h_px &&
         a.min_font_px == b.min_font_px && a.text == b.text;
}

// Builds the cache key from what changes the pixels. Colours and spacing are rounded to
// thousandths and widths to whole pixels, so wraps of 300.2 and 300.7 share an entry. The outline
// and the box are added only when they have an effect.
std::string TextRenderer::keyOf(const TextStyle& s) {
  std::string key = s.text;
  key += '\x1f';
  key += std::to_string(s.font_px);
  auto add = [&](float v) {
    key += ',';
    key += std::to_string(std::lround(v * 1000.0f));
  };
  // Alpha is left out: it is applied when drawing.
  add(s.color.r), add(s.color.g), add(s.color.b);
  const bool outlined = s.outline_px > 0 && s.outline_color.a > 0.0f;
  if (outlined) {
    key += ",o" + std::to_string(s.outline_px);
    add(s.outline_color.r), add(s.outline_color.g), add(s.outline_color.b);
  }
  key += ",w" + std::to_string(static_cast<long>(std::floor(s.wrap_px)));
  add(s.line_spacing);
  if (s.max_h_px > 0.0f)
    key += ",b" + std::to_string(static_cast<long>(std::floor(s.max_h_px))) + "," +
           std::to_string(s.min_font_px);
  return key;
}

// Returns the one shared face set to this size, not a font of its own: the next call with another
// size changes what an earlier pointer draws and measures. Null means that the file did not open
// or the size was refused.
Font* TextRenderer::fontAt(int pixels) {
  if (!face_) {
    if (face_failed_) return nullptr;
    ++faces_opened_;
    face_ = Font::open(font_->file, pixels, font_->index, log_);
    if (!face_) {
      face_failed_ = true;
      return nullptr;
    }
  }
  if (!face_->setSize(pixels)) {
    if (failed_sizes_.insert(pixels).second)
      log_.warn("font: cannot set " + font_->file + " to " + std::to_string(pixels) +
                " pt: " + TTF_GetError());
    return nullptr;
  }
  return &*face_;
}

const RenderedText* TextRenderer::get(const TextStyle& style) {
  if (style.text.empty() || style.font_px <= 0) return nullptr;
  if (!font_) {
    if (!warned_no_font_) log_.write("text: no font for Japanese text; labels are not drawn");
    warned_no_font_ = true;
    return nullptr;
  }
  // Each look-up that gets this far takes a position, even if it ends in null, so the same
  // sequence of styles meets the same slots in the next frame.
  const size_t n = lookups_++;
  if (n < recent_.size() && sameText(recent_[n].style, style)) {
    const Entries::iterator entry = recent_[n].entry;
    // Moving a list node keeps its iterators valid, so those held in index_ and recent_ still
    // point at it.
    entries_.splice(entries_.begin(), entries_, entry);
    entry->frame = frame_;
    return &entry->text;
  }
  // Slots are filled without gaps. If an earlier look-up stored nothing, a position past the end
  // is skipped and that style is found by its key instead.
  auto remember = [this, n, &style](Entries::iterator entry) {
    if (n < recent_.size()) {
      recent_[n] = {style, entry};
    } else if (n == recent_.size()) {
      recent_.push_back({style, entry});
    }
  };
  std::string key = keyOf(style);
  if (auto it = index_.find(key); it != index_.end()) {
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->frame = frame_;
    remember(it->second);
    return &it->second->text;
  }
  const TextLayout layout = layoutOf(style, kMaxLines);
  if (layout.font_px <= 0) return nullptr;
  // The layout may have tried several sizes on the shared face, so the chosen one is set again
  // before rendering.
  Font* font = fontAt(layout.font_px);
  if (!font) return nullptr;
  size_t bytes = 0;
  RenderedText text = render(style, *font, layout.lines, bytes);
  text.font_px = layout.font_px;
  ++renders_;
  entries_.push_front({key, std::move(text), bytes, frame_});
  index_.emplace(std::move(key), entries_.begin());
  bytes_ += bytes;
  remember(entries_.begin());
  return &entries_.front().text;
}

TextLayout TextRenderer::layoutOf(const TextStyle& style, size_t max_lines) {
  return layoutText(
      style.text, style.layoutBox(),
      [this](int px) -> std::optional<SizedFont> {
        Font* font = fontAt(px);
        if (!font) return std::nullopt;
        return font->sized();
      },
      max_lines);
}

RenderedText TextRenderer::render(const TextStyle& style, Font& font,
                                  std::vector<std::string> lines, size_t& bytes) {
  TTF_Font* ttf = font.handle();

  // The distance between line tops: a line skip of 29 with spacing 1.2 gives 34.8, rounded to 35.
  const int skip =
      static_cast<int>(std::lround(static_cast<float>(font.lineSkip()) * style.line_spacing));
  const int font_height = TTF_FontHeight(ttf);
  const bool outlined = style.outline_px > 0 && style.outline_color.a > 0.0f;
  RenderedText out;
  for (size_t i = 0; i < lines.size(); ++i) {
    TextLine line;
    line.y = static_cast<int>(i) * skip;
    if (line.y > kMaxBlockPixels || i >= kMaxLines) break;
    std::string& s = lines[i];
    // Only the first piece of an overlong line is drawn; the rest is left out, not moved to a new
    // line.
    if (font.width(s) > static_cast<int>(kMaxLinePixels)) {
      std::vector<std::string> cut = breakLines(s, kMaxLinePixels, font.measure());
      s = cut.empty() ? std::string() : cut.front();
    }
    if (!s.empty() && !blank(s)) {
      Surface fill = toArgb(TTF_RenderUTF8_Blended(ttf, s.c_str(), opaque(style.color)));
      Surface drawn;
      if (fill && outlined) {
        TTF_SetFontOutline(ttf, style.outline_px);
        Surface ring = toArgb(TTF_RenderUTF8_Blended(ttf, s.c_str(), opaque(style.outline_color)));
        // The face is shared, so an outline left on would alter later measuring and the fill of
        // the next line.
        TTF_SetFontOutline(ttf, 0);
        if (ring) {
          over(fill.get(), ring.get(), style.outline_px, style.outline_px);
          // The ring reaches outline_px beyond the glyphs on every side.
          line.x = -style.outline_px;
          line.y -= style.outline_px;
          // The width without the ring, so that an outline does not shift the line's alignment or
          // widen the block.
          line.w = fill->w;
          drawn = std::move(ring);
        }
      }
      // Also reached when the outline could not be rendered: the line is then drawn without it.
      if (fill && !drawn) {
        line.w = fill->w;
        drawn = std::move(fill);
      }
      if (drawn) {
        line.texture = SDL_CreateTextureFromSurface(renderer_, drawn.get());
        if (line.texture) {
          SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
          line.texture_w = drawn->w;
          line.texture_h = drawn->h;
          bytes += static_cast<size_t>(drawn->w) * static_cast<size_t>(drawn->h) * 4u;
        } else {
          log_.warn(std::string("text: cannot make a texture for a line: ") + SDL_GetError());
        }
      } else {
        log_.warn(std::string("text: SDL_ttf cannot render a line: ") + TTF_GetError());
      }
    }
    out.width = std::max(out.width, line.w);
    // Blank and failed lines are kept with no texture and zero width, so the lines after them stay
    // in place.
    out.lines.push_back(line);
  }
  // Three lines with a skip of 35 and a font height of 29 are 2 * 35 + 29 = 99 high.
  if (!out.lines.empty()) out.height = static_cast<int>(out.lines.size() - 1) * skip + font_height;
  return out;
}

// Frees the textures and removes the entry from the index while its key still exists; erasing the
// list node destroys that key.
void TextRenderer::drop(Entries::iterator it) {
  for (TextLine& l : it->text.lines)
    if (l.texture) SDL_DestroyTexture(l.texture);
  bytes_ -= it->bytes;
  index_.erase(it->key);
  entries_.erase(it);
  recent_.clear();  // it may be one of them
}

void TextRenderer::endFrame() {
  // Used entries move to the front, so if the last one was used in this frame, all were. The loop
  // then stops, even over budget.
  while (bytes_ > budget_ && !entries_.empty() && entries_.back().frame != frame_)
    drop(std::prev(entries_.end()));
  // Fewer look-ups than last frame: the rest are of no use to the next.
  if (lookups_ < recent_.size()) recent_.resize(lookups_);
  lookups_ = 0;
  ++frame_;
}

void TextRenderer::reclaim(const std::vector<DrawCommand>& in_use) {
  std::unordered_map<std::string, bool> used;
  for (const DrawCommand& c : in_use)
    if (c.kind == DrawKind::Text) used[keyOf(c.text)] = true;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Taken before drop(), which erases the current node and invalidates its iterator.
    auto next = std::next(it);
    if (!used.count(it->key)) drop(it);
    it = next;
  }
}

}  // namespace kaiwa::sdl
