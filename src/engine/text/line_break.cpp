#include "engine/text/line_break.h"

#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "engine/text/utf8.h"

namespace kaiwa {

namespace {

// UAX #14 classes BK, CR, LF and NL: the text's own line breaks.
bool isMandatoryBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

// Kept off a line's start (JIS X 4051 closing brackets, small kana, marks of iteration and
// prolongation, middle dots and full stops). libunibreak 1.1 lets small kana and the
// prolonged sound mark start a line; the rest it mostly handles, listed here so the rule does
// not hang on one library version.
constexpr char32_t kNoStart[] = {
    0x2019, 0x201D, 0x2025, 0x2026, 0x203C, 0x2047, 0x2048, 0x2049, 0x3001, 0x3002, 0x3005,
    0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301C, 0x301F,
    0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,
    0x3095, 0x3096, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
    0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD,
    0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60,
    0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D,
    0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F,
};

// Kept off a line's end: opening brackets and quotes.
constexpr char32_t kNoEnd[] = {
    0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016,
    0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

static_assert(std::is_sorted(std::begin(kNoStart), std::end(kNoStart)), "searched by bisection");
static_assert(std::is_sorted(std::begin(kNoEnd), std::end(kNoEnd)), "searched by bisection");

bool isNoStart(char32_t c) {
  // The small katakana for Ainu (U+31F0..U+31FF) are a block of their own.
  if (c >= 0x31F0 && c <= 0x31FF) return true;
  return std::binary_search(std::begin(kNoStart), std::end(kNoStart), c);
}

bool isNoEnd(char32_t c) { return std::binary_search(std::begin(kNoEnd), std::end(kNoEnd), c); }

// Marks drawn onto the code point before them: a line is never cut between the two.
bool joinsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isTrimmedSpace(char32_t c) { return c == 0x20 || c == 0x09 || c == 0x3000; }

// UAX #14 opportunities, one entry per byte (the entry of a code point's last byte tells
// whether a line may end after it).
std::vector<char> opportunities(const std::string& text) {
  static const bool initialised = [] {
    init_linebreak();
    return true;
  }();
  (void)initialised;
  std::vector<char> brks(text.size(), LINEBREAK_NOBREAK);
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), "ja",
                      brks.data());
  return brks;
}

// What a line is cut into: a code point with the marks drawn onto it.
struct Cluster {
  size_t begin = 0;  // bytes in the sanitized text
  size_t end = 0;
  char32_t first = 0;
  char32_t last = 0;
  bool space = false;        // dropped at a line's end
  bool break_after = false;  // a line may end after it
};

// A measure never says less than nothing; NaN counts as nothing.
float cleanWidth(float width) { return width >= 0.0f ? width : 0.0f; }

// Fills lines greedily from one paragraph's clusters at a time.
class Filler {
 public:
  Filler(const std::string& text, float max_width, const TextMeasure* measure,
         std::vector<std::string>& lines)
      : text_(text), max_width_(max_width), measure_(measure), lines_(lines) {}

  void paragraph(const std::vector<Cluster>& clusters) {
    if (clusters.empty()) {
      lines_.emplace_back();
      return;
    }
    if (!measure_) {
      emit(clusters, 0, clusters.size());
      return;
    }
    size_t start = 0;
    while (start < clusters.size()) {
      start = fillLine(clusters, start);
      // The next line does not open with the spaces the last one was cut at.
      while (start < clusters.size() && clusters[start].space) ++start;
    }
  }

 private:
  // Verifying one line may back off this many times before it settles for an overflow (only
  // a measure that disagrees wildly with itself gets there).
  static constexpr int kMaxChecks = 16;

  // Emits the longest line from `start` that fits and returns where the next one starts.
  size_t fillLine(const std::vector<Cluster>& clusters, size_t start) {
    // Positions are cluster indices a line may end before; content_end[p - start - 1] is the
    // end once trailing spaces are dropped.
    allowed_.clear();
    content_end_.clear();
    double sum = 0.0;
    double content = 0.0;
    size_t content_end = start;
    for (size_t k = start; k < clusters.size(); ++k) {
      sum += width(clusters[k]);
      if (!clusters[k].space) {
        content = sum;
        content_end = k + 1;
      }
      if (content > max_width_ && k > start) break;
      content_end_.push_back(content_end);
      const size_t position = k + 1;
      const bool at_end = position == clusters.size();
      // A line of nothing but spaces helps no one, unless the paragraph ends there.
      if ((clusters[k].break_after || at_end) && (content_end > start || at_end))
        allowed_.push_back(position);
      if (content > max_width_) break;
    }
    const size_t reached = start + content_end_.size();

    // Candidates, best first: the allowed ends, then cuts inside the word before them; each
    // one shows less than the one before.
    candidates_.assign(allowed_.rbegin(), allowed_.rend());
    size_t shown = allowed_.empty() ? reached + 1 : contentEnd(start, allowed_.front());
    for (size_t p = allowed_.empty() ? reached : allowed_.front() - 1; p > start; --p) {
      if (contentEnd(start, p) > start && contentEnd(start, p) < shown) {
        candidates_.push_back(p);
        shown = contentEnd(start, p);
      }
    }
    if (candidates_.empty()) {
      // Only spaces fit before a character wider than the line: it goes with them.
      emit(clusters, start, reached + 1);
      return reached + 1;
    }

    size_t chosen = candidates_.front();
    int checks = 0;
    for (const size_t p : candidates_) {
      chosen = p;
      const size_t end = contentEnd(start, p);
      if (end <= start + 1) break;  // one cluster (or none) cannot be cut further
      if (++checks > kMaxChecks) break;
      if (cleanWidth((*measure_)(run(clusters, start, end))) <= max_width_) break;
    }
    emit(clusters, start, chosen);
    return chosen;
  }

  size_t contentEnd(size_t start, size_t position) const {
    return content_end_[position - start - 1];
  }

  void emit(const std::vector<Cluster>& clusters, size_t start, size_t end) {
    while (end > start && clusters[end - 1].space) --end;
    lines_.emplace_back(end > start ? run(clusters, start, end) : std::string_view());
  }

  std::string_view run(const std::vector<Cluster>& clusters, size_t start, size_t end) const {
    return std::string_view(text_).substr(clusters[start].begin,
                                          clusters[end - 1].end - clusters[start].begin);
  }

  double width(const Cluster& cluster) {
    const std::string_view bytes = std::string_view(text_).substr(cluster.begin,
                                                                 cluster.end - cluster.begin);
    auto [it, inserted] = widths_.try_emplace(bytes, 0.0f);
    if (inserted) it->second = cleanWidth((*measure_)(bytes));
    return it->second;
  }

  const std::string& text_;
  const double max_width_;
  const TextMeasure* measure_;
  std::vector<std::string>& lines_;
  std::unordered_map<std::string_view, float> widths_;
  std::vector<size_t> allowed_;
  std::vector<size_t> content_end_;
  std::vector<size_t> candidates_;
};

}  // namespace

std::vector<std::string> breakLines(std::string_view utf8, float max_width,
                                    const TextMeasure& measure) {
  std::vector<std::string> lines;
  if (utf8.empty()) return lines;

  const std::string text = sanitizeUtf8(utf8);
  const std::vector<CodePointSpan> code_points = decodeUtf8(text);
  const bool wrap = max_width > 0.0f && std::isfinite(max_width) && measure;
  const std::vector<char> brks = wrap ? opportunities(text) : std::vector<char>();
  Filler filler(text, max_width, wrap ? &measure : nullptr, lines);

  std::vector<Cluster> clusters;
  size_t i = 0;
  while (true) {
    clusters.clear();
    bool after_joiner = false;
    for (; i < code_points.size() && !isMandatoryBreak(code_points[i].code_point); ++i) {
      const CodePointSpan& cp = code_points[i];
      if (!clusters.empty() && (after_joiner || joinsPrevious(cp.code_point))) {
        clusters.back().end = cp.offset + cp.length;
        clusters.back().last = cp.code_point;
        clusters.back().space = false;
      } else {
        clusters.push_back({cp.offset, cp.offset + cp.length, cp.code_point, cp.code_point,
                            isTrimmedSpace(cp.code_point), false});
      }
      after_joiner = cp.code_point == 0x200D;
    }
    if (wrap) {
      for (size_t c = 0; c + 1 < clusters.size(); ++c) {
        const char brk = brks[clusters[c].end - 1];
        clusters[c].break_after = (brk == LINEBREAK_ALLOWBREAK || brk == LINEBREAK_MUSTBREAK) &&
                                  !isNoEnd(clusters[c].last) && !isNoStart(clusters[c + 1].first);
      }
    }
    filler.paragraph(clusters);

    if (i >= code_points.size()) break;
    // CR LF is one break; a break at the very end still opens a last, empty line.
    if (code_points[i].code_point == 0x0D && i + 1 < code_points.size() &&
        code_points[i + 1].code_point == 0x0A)
      ++i;
    ++i;
  }
  return lines;
}

}  // namespace kaiwa
