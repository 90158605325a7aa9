#pragma once
// A label's text as it is drawn: the font size chosen for its box and its lines at that size,
// in whole pixels, with a real font. The renderer draws what this gives, and the content check
// prints and judges the same, so an author sees the wraps and sizes a player will see.
//
// A label without a box takes its own size. A boxed one starts at its size and shrinks one
// pixel at a time, down to its smallest, until its block is no taller than the box: lines are
// filled to the wrap width first (engine/text/text_fit.h picks a size by scaling the widths
// measured at the top size; the font then measures at the size picked, since hinting can make
// a size a pixel wider or taller than scaling says).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/line_break.h"

namespace kaiwa {

// One font set to one pixel size.
struct SizedFont {
  TextMeasure measure;
  int line_skip = 0;  // from one line's top to the next
  int height = 0;     // of one line
};

// The font at `pixels`, or nothing when it cannot be set to that size. What it returns need
// stay valid only until the next call.
using FontAtSize = std::function<std::optional<SizedFont>(int pixels)>;

struct LayoutBox {
  float wrap_px = 0.0f;   // 0: no wrapping
  float max_h_px = 0.0f;  // 0: no box
  int font_px = 0;
  int min_font_px = 0;  // clamped to 1..font_px
  float line_spacing = 1.0f;
};

struct TextLayout {
  int font_px = 0;
  std::vector<std::string> lines;
  int line_skip = 0;  // between lines' tops, spacing included
  int height = 0;     // of the block, when every line is kept
  bool fits = true;   // false: too tall for the box even at the smallest size
  bool cut = false;   // more lines than `max_lines`: those past it are left out
};

// Height of `lines` lines: the skips between them and one line's height.
int layoutHeight(size_t lines, int line_skip, int line_height);

// The text laid out in `box` with `font`; at most `max_lines` lines are broken and kept. Empty
// (font size 0) when the font cannot be set to any size needed.
TextLayout layoutText(std::string_view text, const LayoutBox& box, const FontAtSize& font,
                      size_t max_lines = std::numeric_limits<size_t>::max());

}  // namespace kaiwa
