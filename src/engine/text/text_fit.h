#pragma once
// Fitting a text into a box: the largest font size, from a starting size down to a smallest
// one in steps of one unit, at which the text broken into lines of the box's width is no
// taller than the box. Shared by the renderer (in pixels, with the real font) and by content
// checks (in layout units, with an estimate), so both shrink a text by the same rule.
//
// Widths and line metrics are given once, at a reference size, and scale with the size: a
// scalable font's advances grow in proportion (hinting aside, which the renderer settles by
// measuring again at the size chosen here).

#include <string>
#include <string_view>
#include <vector>

#include "engine/text/line_break.h"

namespace kaiwa {

// The font as measured at `reference_size`: widths of runs, the distance from one line's top
// to the next, and the height of one line.
struct FontMetrics {
  TextMeasure measure;
  float reference_size = 1.0f;
  float line_skip = 1.0f;
  float line_height = 1.0f;
};

struct FitBox {
  float width = 0.0f;   // wrap width; 0: no wrapping
  float height = 0.0f;  // 0: any height fits
  float font_size = 0.0f;
  float min_font_size = 0.0f;  // clamped to font_size
  float line_spacing = 1.0f;
};

struct FitResult {
  float font_size = 0.0f;
  // All of them at the smallest size; above it, at most one more than the box holds.
  std::vector<std::string> lines;
  float height = 0.0f;  // of the block at that size
  bool fits = false;    // false: even the smallest size is too tall (then it is that size)
};

// Height of `lines` lines at `size`: every line but the last takes the line skip (times the
// spacing), the last one its own height.
float blockHeight(size_t lines, float size, const FontMetrics& metrics, float line_spacing);

// How many lines a fit breaks at its smallest size: all of them (for a caller that says how
// many do not fit), or no more than it takes to know the size (one more than the box holds).
enum class FitLines { AllAtSmallest, OnlyToDecide };

FitResult fitText(std::string_view text, const FitBox& box, const FontMetrics& metrics);
FitResult fitText(const LineBreaker& text, const FitBox& box, const FontMetrics& metrics,
                  FitLines lines = FitLines::AllAtSmallest);

// Metrics that need no font file, for checks made without one: a wide (East Asian) character
// is one em, any other 0.6 em, which is at least as wide as a Japanese UI font draws Latin
// text; lines are 1.45 em apart, as tall as Noto Sans CJK's ascent and descent. Reference 1.
FontMetrics estimatedMetrics();

}  // namespace kaiwa
