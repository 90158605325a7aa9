#pragma once
// Line breaking for labels. SDL_ttf's own wrapping knows no Japanese rules and disagrees with
// its own measurements, so labels are broken here and drawn one line per render call.
//
// A line ends between two phrases where it can: in Japanese, at a boundary of the phrase
// model (engine/text/phrase_model.h), so words and a number with its unit stay whole; in
// spaced scripts, at a space. Only UAX #14 opportunities (libunibreak) count, with the
// Japanese rules that libunibreak 1.1 lacks on top: small kana, the prolonged sound mark and
// closing punctuation stay off a line's start, opening brackets off its end. Lines are filled
// greedily. A phrase wider than the line is broken at its UAX #14 opportunities, and a word
// longer than the line between characters (a combining mark stays with its base).
//
// Explicit line breaks (LF, CR LF, CR and the other mandatory breaks of UAX #14) always end a
// line and are not part of it; n breaks give n + 1 lines, so blank lines, and a final empty
// line after a trailing break, are kept. Spaces at the end of every line are dropped. An empty
// text gives no lines at all: it draws nothing.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

// Drawn width of one run of text (valid UTF-8, no line breaks), in the caller's units.
using TextMeasure = std::function<float(std::string_view)>;

// Breaks `utf8` into lines no wider than `max_width`, as far as the text allows: a single
// character wider than the line still gets a line of its own. The input is repaired first
// when it is not valid UTF-8, so the lines always are. `max_width` <= 0 (or not finite) means
// no wrapping. Breaking stops after `max_lines` lines: a caller that can show only so many
// pays only for those.
//
// Cost: linear in the text's length, with about five bytes of working memory per character
// besides the lines returned. `measure` is called once per distinct
// character cluster, plus about once per line to check the sum against the real width
// (kerning).
std::vector<std::string> breakLines(std::string_view utf8, float max_width,
                                    const TextMeasure& measure,
                                    size_t max_lines = std::numeric_limits<size_t>::max());

// One text prepared for breaking at many widths: it is repaired, decoded and classified
// (UAX #14, the Japanese rules, the phrase model) once, and each call of `lines` only fills
// lines, so shrinking a boxed label to fit costs one pass over its text and a few lines per
// size tried. Keeps a view of `utf8`, which must outlive it.
class LineBreaker {
 public:
  explicit LineBreaker(std::string_view utf8);
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;

  // As breakLines gives them.
  std::vector<std::string> lines(float max_width, const TextMeasure& measure,
                                 size_t max_lines = std::numeric_limits<size_t>::max()) const;

 private:
  struct Span {
    size_t cp_begin, cp_end;      // in code_points_
    size_t byte_begin, byte_end;  // in text_
  };
  std::string repaired_;  // the text when it was not valid UTF-8
  std::string_view text_;
  std::u32string code_points_;  // of every paragraph, without the explicit breaks
  std::vector<uint8_t> flags_;  // one per code point
  std::vector<Span> paragraphs_;
};

}  // namespace kaiwa
