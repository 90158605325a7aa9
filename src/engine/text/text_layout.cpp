/*
 * Chooses a whole-pixel font size for a text in a box and returns its broken lines with their
 * height. A first guess scales the measurements of the largest size down through fitText; real
 * fonts at the guessed size and below then confirm or lower it. The lines returned are broken
 * afresh with the font finally chosen, and one LineBreaker serves all these passes.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/text_fit.h"

namespace kaiwa {

namespace {

int skipOf(const SizedFont& f, float line_spacing) {
  return static_cast<int>(std::lround(static_cast<float>(f.line_skip) * line_spacing));
}

// How many lines of `f` the box holds (at least one: a single line always shows).
size_t linesHeld(const SizedFont& f, float line_spacing, float max_h) {
  // For a height of 30, a skip of 40 and a box of 120, (120 - 30) / 40 truncates to 2, so three
  // lines are held, 110 tall.
  const int skip = skipOf(f, line_spacing);
  if (static_cast<float>(f.height) > max_h) return 1;
  // Half the maximum, so that the caller's held + 1 cannot wrap round.
  if (skip <= 0) return std::numeric_limits<size_t>::max() / 2;
  return 1 + static_cast<size_t>((max_h - static_cast<float>(f.height)) / static_cast<float>(skip));
}

}  // namespace

int layoutHeight(size_t lines, int line_skip, int line_height) {
  // Without the test for zero, lines - 1 would wrap round.
  return lines == 0 ? 0 : static_cast<int>(lines - 1) * line_skip + line_height;
}

TextLayout layoutText(std::string_view text, const LayoutBox& box, const FontAtSize& font,
                      size_t max_lines) {
  TextLayout out;
  const int top = box.font_px;
  if (top <= 0) return out;
  const bool boxed = box.max_h_px > 0.0f;
  const LineBreaker breaker(text);
  int px = top;
  if (boxed) {
    // With no minimum given, bottom equals top and the text is not shrunk.
    const int bottom = std::clamp(box.min_font_px > 0 ? box.min_font_px : top, 1, top);
    const std::optional<SizedFont> base = font(top);
    if (!base) return out;
    FontMetrics metrics{base->measure, static_cast<float>(top), static_cast<float>(base->line_skip),
                        static_cast<float>(base->height)};
    FitBox fit{box.wrap_px, box.max_h_px, static_cast<float>(top), static_cast<float>(bottom),
               box.line_spacing};
    px = std::clamp(
        static_cast<int>(fitText(breaker, fit, metrics, FitLines::OnlyToDecide).font_size), bottom,
        top);
    // Only steps down, and stops at bottom without measuring it; the final pass settles whether
    // that size fits.
    for (; px > bottom; --px) {
      const std::optional<SizedFont> f = font(px);
      if (!f) break;
      // One line more than the box holds is enough to know it does not fit.
      const size_t held = linesHeld(*f, box.line_spacing, box.max_h_px);
      const size_t lines = breaker.lines(box.wrap_px, f->measure, held + 1).size();
      const int height = layoutHeight(lines, skipOf(*f, box.line_spacing), f->height);
      if (static_cast<float>(height) <= box.max_h_px) break;
    }
  }
  const std::optional<SizedFont> f = font(px);
  if (!f) return out;
  out.font_px = px;
  out.line_skip = skipOf(*f, box.line_spacing);
  // The extra line reveals whether text was cut off; the maximum itself is passed unchanged, as
  // adding 1 would give 0.
  const size_t wanted = max_lines == std::numeric_limits<size_t>::max() ? max_lines : max_lines + 1;
  out.lines = breaker.lines(box.wrap_px, f->measure, wanted);
  if (out.lines.size() > max_lines) {
    out.lines.resize(max_lines);
    out.cut = true;
  }
  out.height = layoutHeight(out.lines.size(), out.line_skip, f->height);
  // Height counts only the lines kept, so in a box a cut text must be ruled out separately.
  out.fits = !boxed || (!out.cut && static_cast<float>(out.height) <= box.max_h_px);
  return out;
}

}  // namespace kaiwa
