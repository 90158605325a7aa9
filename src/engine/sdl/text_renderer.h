#pragma once
// Text labels as textures. A text is repaired (invalid UTF-8 becomes U+FFFD) before any
// library sees it, broken into lines by the engine's Japanese line breaker, and rendered one
// line per SDL_ttf call into a texture of its own. The result is cached, keyed by the text and
// everything of its style that changes pixels, so an unchanged label is never rendered twice;
// alpha is applied when drawing, so a fade re-renders nothing. A character the font lacks is
// drawn as the font's replacement glyph.
//
// The cache lives within a byte budget: entries not used in the current frame are dropped,
// least recently used first, once the budget is passed. The font file is opened once, as one
// face that is set to each size as it is needed, and kept for the renderer's life: a scene
// change drops texts, never the face. The size and the lines come from the layout that the
// content check uses too (engine/text/text_layout.h): a boxed label shrinks to fit its box. Needs
// TTF_Init, and the SDL_Renderer must outlive this object.

#include <SDL.h>

#include <cstdint>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/sdl/font.h"
#include "engine/sdl/font_finder.h"

namespace kaiwa {
class Log;
}

namespace kaiwa::sdl {

struct TextLine {
  SDL_Texture* texture = nullptr;  // null for an empty line
  int x = 0;                       // offset of the texture from the line's start (outline)
  int y = 0;                       // top of the texture within the block
  int w = 0;                       // drawn width of the line (what alignment uses)
  int texture_w = 0;
  int texture_h = 0;
};

struct RenderedText {
  std::vector<TextLine> lines;
  int font_px = 0;  // the size drawn: a boxed label's may be below its style's
  int width = 0;    // widest line
  int height = 0;   // from the first line's top to the last line's bottom
};

// Where a block of text lands for a command: its top-left corner and each line's x. A
// bubbled label's block is as wide as its widest line, not its wrap width.
struct TextPlacement {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  std::vector<int> line_x;  // relative to x
};
TextPlacement placeText(const DrawCommand& command, const RenderedText& text);

class TextRenderer {
 public:
  static constexpr size_t kDefaultBudgetBytes = 48u << 20;

  // `font` empty: every text draws nothing (one log line says why).
  TextRenderer(SDL_Renderer* renderer, std::optional<FontMatch> font, Log& log,
               size_t budget_bytes = kDefaultBudgetBytes);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The rendered text for a style, from the cache when it is there; null when nothing is
  // drawn (empty text, no font). Valid until endFrame().
  const RenderedText* get(const TextStyle& style);
  // Drops what passes the budget, sparing what this frame used.
  void endFrame();
  // Drops every entry the given commands do not use, and unused fonts.
  void reclaim(const std::vector<DrawCommand>& in_use);

  size_t entries() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }
  // How many texts were rendered (not found in the cache) since creation.
  uint64_t renders() const { return renders_; }
  // How many times the font file was opened since creation (once, when it opens).
  uint64_t facesOpened() const { return faces_opened_; }
  const std::optional<FontMatch>& font() const { return font_; }

 private:
  struct Entry {
    std::string key;
    RenderedText text;
    size_t bytes = 0;
    uint64_t frame = 0;
  };
  using Entries = std::list<Entry>;

  // What the n-th look-up of the last frame found: a frame that asks for the same styles in
  // the same order (a still or scrolling scene) finds each by one comparison, without making
  // its key.
  struct Recent {
    TextStyle style;
    Entries::iterator entry;
  };

  static std::string keyOf(const TextStyle& style);
  // True when two styles draw the same text for certain (they would also have one key).
  static bool sameText(const TextStyle& a, const TextStyle& b);
  Font* fontAt(int pixels);
  // The size and lines a style draws (engine/text/text_layout.h), at most `max_lines` of them.
  TextLayout layoutOf(const TextStyle& style, size_t max_lines);
  RenderedText render(const TextStyle& style, Font& font, std::vector<std::string> lines,
                      size_t& bytes);
  void drop(Entries::iterator it);

  SDL_Renderer* renderer_;
  std::optional<FontMatch> font_;
  Log& log_;
  size_t budget_;
  Entries entries_;  // most recently used first
  std::unordered_map<std::string, Entries::iterator> index_;
  std::vector<Recent> recent_;  // by look-up order within a frame; cleared when entries go
  size_t lookups_ = 0;          // this frame's so far
  std::optional<Font> face_;
  bool face_failed_ = false;    // the file would not open: not tried again
  std::set<int> failed_sizes_;  // sizes the face refused, logged once each
  size_t bytes_ = 0;
  uint64_t frame_ = 1;
  uint64_t renders_ = 0;
  uint64_t faces_opened_ = 0;
  bool warned_no_font_ = false;
};

}  // namespace kaiwa::sdl
