#include "engine/text/text_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/utf8.h"

namespace kaiwa {

namespace {

// The wide and fullwidth ranges of East Asian Width that Japanese text uses.
bool wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

float blockHeight(size_t lines, float size, const FontMetrics& m, float line_spacing) {
  if (lines == 0 || !(m.reference_size > 0.0f)) return 0.0f;
  const float scale = size / m.reference_size;
  return static_cast<float>(lines - 1) * m.line_skip * scale * line_spacing + m.line_height * scale;
}

FitResult fitText(std::string_view text, const FitBox& box, const FontMetrics& m) {
  return fitText(LineBreaker(text), box, m);
}

FitResult fitText(const LineBreaker& text, const FitBox& box, const FontMetrics& m,
                  FitLines count) {
  FitResult r;
  const float top = box.font_size;
  const float bottom = std::clamp(box.min_font_size > 0.0f ? box.min_font_size : top, 0.0f, top);
  if (!(top > 0.0f) || !(m.reference_size > 0.0f)) return r;
  for (float size = top;; size = std::max(bottom, size - 1.0f)) {
    // Breaking at the box's width in the reference size's units is breaking at the width
    // itself in this size's units.
    const float wrap = box.width > 0.0f ? box.width * m.reference_size / size : 0.0f;
    r.font_size = size;
    // One line more than the box holds settles it, however long the text; at the smallest
    // size every line is counted, for the caller to say how many do not fit.
    size_t held = std::numeric_limits<size_t>::max() - 1;
    if (box.height > 0.0f && (size > bottom || count == FitLines::OnlyToDecide)) {
      const float line = m.line_height * size / m.reference_size;
      const float skip = m.line_skip * size / m.reference_size * box.line_spacing;
      held = line > box.height ? 1
             : skip > 0.0f     ? 1 + static_cast<size_t>(std::min((box.height - line) / skip, 1e9f))
                               : held;
    }
    r.lines = text.lines(wrap, m.measure, held + 1);
    r.height = blockHeight(r.lines.size(), size, m, box.line_spacing);
    r.fits = !(box.height > 0.0f) || r.height <= box.height;
    if (r.fits || size <= bottom) return r;
  }
}

FontMetrics estimatedMetrics() {
  FontMetrics m;
  m.measure = [](std::string_view run) {
    float w = 0.0f;
    for (const CodePointSpan& c : decodeUtf8(run)) w += wide(c.code_point) ? 1.0f : 0.6f;
    return w;
  };
  m.reference_size = 1.0f;
  m.line_skip = 1.45f;
  m.line_height = 1.45f;
  return m;
}

}  // namespace kaiwa
