#pragma once
// Line breaking for labels. SDL_ttf's own wrapping knows no Japanese rules and disagrees with
// its own measurements, so labels are broken here and drawn one line per render call.
//
// Break opportunities come from UAX #14 (libunibreak); on top of them, the Japanese rules that
// libunibreak 1.1 lacks keep small kana, the prolonged sound mark and closing punctuation off a
// line's start and opening brackets off a line's end. Lines are filled greedily. A word longer
// than the line is cut between characters (a combining mark stays with its base).
//
// Explicit line breaks (LF, CR LF, CR and the other mandatory breaks of UAX #14) always end a
// line and are not part of it; n breaks give n + 1 lines, so blank lines, and a final empty
// line after a trailing break, are kept. Spaces at the end of every line are dropped. An empty
// text gives no lines at all: it draws nothing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

// Drawn width of one run of text (valid UTF-8, no line breaks), in the caller's units.
using TextMeasure = std::function<float(std::string_view)>;

// Breaks `utf8` into lines no wider than `max_width`, as far as the text allows: a single
// character wider than the line still gets a line of its own. The input is sanitized first,
// so the lines are always valid UTF-8. `max_width` <= 0 (or not finite) means no wrapping.
//
// `measure` is called once per distinct character cluster, plus about once per line to check
// the sum against the real width (kerning), so long texts cost a linear number of calls.
std::vector<std::string> breakLines(std::string_view utf8, float max_width,
                                    const TextMeasure& measure);

}  // namespace kaiwa
