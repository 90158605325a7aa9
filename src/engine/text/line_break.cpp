#include "engine/text/line_break.h"

#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>

#include "engine/text/phrase_model.h"
#include "engine/text/utf8.h"

namespace kaiwa {

// The bytes of content/text/keep_together_ja.txt, compiled in by the build.
extern const unsigned char kJapaneseKeepTogether[];
extern const size_t kJapaneseKeepTogetherSize;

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
    0x2019, 0x201D, 0x2025, 0x2026, 0x203C, 0x2047, 0x2048, 0x2049, 0x3001, 0x3002, 0x3005, 0x3009,
    0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301C, 0x301F, 0x303B, 0x3041,
    0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x309B,
    0x309C, 0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,
    0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68,
    0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F,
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

bool isNoEnd(char32_t c) {
  return std::binary_search(std::begin(kNoEnd), std::end(kNoEnd), c);
}

// Marks drawn onto the code point before them: a line is never cut between the two.
bool joinsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isTrimmedSpace(char32_t c) {
  return c == 0x20 || c == 0x09 || c == 0x3000;
}

// Scripts written without spaces, whose words only the phrase model can find: kana, kanji,
// their punctuation and the full-width forms.
bool writtenWithoutSpaces(char32_t c) {
  return (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

size_t utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// What is known of each code point of a paragraph, one byte each.
enum : uint8_t {
  kClusterStart = 1,  // a line may be cut before it at all (no mark joins it to the one before)
  kSpace = 2,         // its cluster is a space, dropped at a line's end
  kBreakBefore = 4,   // UAX #14 and the Japanese rules let a line start here
  kPhraseBefore = 8,  // ... and it starts a phrase (or a word of a spaced script)
};

// One paragraph (the text between two explicit breaks) as code points and their flags: five
// bytes per code point, which is all the memory breaking costs beyond the lines themselves.
struct Paragraph {
  std::string_view bytes;
  std::u32string_view code_points;
  const uint8_t* flags = nullptr;
};

// Closing brackets and the punctuation that ends a clause: a natural place to break a phrase
// too wide for its line.
bool isClosing(char32_t c) {
  return c == 0x3001 || c == 0x3002 || c == 0x3009 || c == 0x300B || c == 0x300D || c == 0x300F ||
         c == 0x3011 || c == 0x3015 || c == 0x3017 || c == 0xFF01 || c == 0xFF09 || c == 0xFF1F ||
         c == 0xFF3D || c == 0xFF5D || c == 0x2026 || c == 0x2025;
}

bool isDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
}

// The phrase model errs most where it barely sees a boundary: inside words written in kana
// (ば|あさん, かし|こい, 乗り|過ごし) and between a number and its unit (50|分). A line ends
// at a phrase only where the model is sure; and a number is never parted from the counter or
// unit after it (below: that is no opportunity at all).
constexpr int64_t kSurePhraseScore = 1000;

bool isSurePhrase(const PhraseModel& model, std::u32string_view text, size_t at) {
  return model.score(text, at) > kSurePhraseScore;
}

// Words the phrase model cuts though they are one word, mostly written in kana (ば|あい,
// の|こって, 食べちゃ|おう): content/text/keep_together_ja.txt, one a line, compiled in.
const std::vector<std::u32string>& keptTogether() {
  static const std::vector<std::u32string> words = [] {
    std::vector<std::u32string> out;
    const std::string_view list(reinterpret_cast<const char*>(kJapaneseKeepTogether),
                                kJapaneseKeepTogetherSize);
    std::u32string word;
    for (const CodePointSpan& c : decodeUtf8(list)) {
      if (c.code_point == '\n' || c.code_point == '\r') {
        if (word.size() > 1) out.push_back(word);
        word.clear();
      } else {
        word += c.code_point;
      }
    }
    if (word.size() > 1) out.push_back(word);
    return out;
  }();
  return words;
}

// No line ends inside a word of the list, unless the word alone is wider than the line.
void keepWordsTogether(std::u32string_view code_points, uint8_t* flags) {
  for (const std::u32string& word : keptTogether())
    for (size_t at = code_points.find(word); at != std::u32string_view::npos;
         at = code_points.find(word, at + 1))
      for (size_t i = at + 1; i < at + word.size(); ++i)
        flags[i] = static_cast<uint8_t>(flags[i] & ~(kPhraseBefore | kBreakBefore));
}

// Sets the flags of one paragraph's code points.
void classify(std::u32string_view code_points, uint8_t* flags) {
  const size_t n = code_points.size();
  if (n == 0) return;
  static const bool initialised = [] {
    init_linebreak();
    return true;
  }();
  (void)initialised;
  // The flags take libunibreak's answers first and are rewritten in place below.
  set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(code_points.data()), n, "ja",
                       reinterpret_cast<char*>(flags));
  const PhraseModel& phrases = PhraseModel::japanese();
  bool after_joiner = false;
  char previous_brk = LINEBREAK_NOBREAK;  // libunibreak's answer for the code point before
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = code_points[i];
    const char brk = static_cast<char>(flags[i]);
    uint8_t f = 0;
    if (i == 0 || !(after_joiner || joinsPrevious(c))) {
      f |= kClusterStart;
      if (isTrimmedSpace(c) && (i + 1 == n || !joinsPrevious(code_points[i + 1]))) f |= kSpace;
      if (i > 0) {
        const char32_t before = code_points[i - 1];
        if ((previous_brk == LINEBREAK_ALLOWBREAK || previous_brk == LINEBREAK_MUSTBREAK) &&
            !isNoEnd(before) && !isNoStart(c) && !(isDigit(before) && writtenWithoutSpaces(c))) {
          f |= kBreakBefore;
          // After a space any break is a word's; around kana and kanji the model decides.
          const bool phrased =
              !isTrimmedSpace(before) && (writtenWithoutSpaces(before) || writtenWithoutSpaces(c));
          if (!phrased || isSurePhrase(phrases, code_points, i)) f |= kPhraseBefore;
        }
      }
    }
    flags[i] = f;
    previous_brk = brk;
    after_joiner = c == 0x200D;
  }
  keepWordsTogether(code_points, flags);
}

// A measure never says less than nothing; NaN counts as nothing.
float cleanWidth(float width) {
  return width >= 0.0f ? width : 0.0f;
}

// Fills lines greedily from one paragraph at a time: a line ends at the last phrase boundary
// that fits; when not even one phrase fits, at the last UAX #14 opportunity; when not even
// that, between two characters.
class Filler {
 public:
  Filler(float max_width, const TextMeasure* measure, size_t max_lines,
         std::vector<std::string>& lines)
      : max_width_(max_width), measure_(measure), max_lines_(max_lines), lines_(lines) {}

  bool full() const { return lines_.size() >= max_lines_; }

  void paragraph(const Paragraph& para) {
    para_ = &para;
    const size_t n = para.code_points.size();
    if (!measure_ || n == 0) {
      size_t end = n;
      size_t end_byte = para.bytes.size();
      // Trailing spaces go even when nothing wraps.
      while (end > 0 && (para.flags[end - 1] & kSpace)) {
        --end;
        end_byte -= utf8Length(para.code_points[end]);
      }
      lines_.emplace_back(para.bytes.substr(0, end_byte));
      return;
    }
    Position at{0, 0};
    while (at.cp < n && !full()) {
      at = fillLine(at);
      // The next line does not open with the spaces the last one was cut at.
      while (at.cp < n && (para.flags[at.cp] & kSpace)) at = nextCluster(at);
    }
  }

 private:
  // Verifying one line may back off this many times before it settles for an overflow (only
  // a measure that disagrees wildly with itself gets there).
  static constexpr int kMaxChecks = 16;
  // Inside a phrase too wide for a line, a place that scores nearly as a boundary and passes
  // the last place's score by this much is taken instead (the model's weights run to a few
  // thousand; a place inside a word scores far below zero).
  static constexpr int64_t kMarkedlyLikelier = 2000;
  static constexpr int64_t kNearlyABoundary = 3000;

  struct Position {
    size_t cp = 0;
    size_t byte = 0;
  };

  // A cluster of the line being filled: where it ends, and how many of the line's clusters
  // are left once the spaces before that end are dropped.
  struct Slot {
    Position end;
    size_t content = 0;
    double width = 0.0;  // of the content
  };

  Position nextCluster(Position at) const {
    const Paragraph& p = *para_;
    do {
      at.byte += utf8Length(p.code_points[at.cp]);
      ++at.cp;
    } while (at.cp < p.code_points.size() && !(p.flags[at.cp] & kClusterStart));
    return at;
  }

  // Emits the longest line from `start` that fits and returns where the next one starts.
  Position fillLine(Position start) {
    const Paragraph& p = *para_;
    const size_t n = p.code_points.size();
    slots_.clear();
    phrase_ends_.clear();
    break_ends_.clear();
    double sum = 0.0;
    double content = 0.0;
    size_t content_slots = 0;
    bool overflow = false;
    for (Position at = start; at.cp < n;) {
      const Position end = nextCluster(at);
      sum += width(p.bytes.substr(at.byte, end.byte - at.byte));
      if (!(p.flags[at.cp] & kSpace)) {
        content = sum;
        content_slots = slots_.size() + 1;
      }
      slots_.push_back({end, content_slots, content});
      if (content > max_width_ && slots_.size() > 1) {
        overflow = true;
        break;
      }
      const bool at_end = end.cp == n;
      // A line of nothing but spaces helps no one, unless the paragraph ends there.
      if ((at_end || (p.flags[end.cp] & kBreakBefore)) && (content_slots > 0 || at_end)) {
        break_ends_.push_back(slots_.size());
        if (at_end || (p.flags[end.cp] & kPhraseBefore)) phrase_ends_.push_back(slots_.size());
      }
      if (content > max_width_) break;
      at = end;
    }
    const size_t reached = slots_.size() - (overflow ? 1 : 0);

    // Candidates, best first: the phrase ends, then the other opportunities before the first
    // of them, then cuts between characters before those; each shows less than the one
    // before it. A line that opens inside a phrase wider than itself breaks it where the
    // model nearly finds a boundary, markedly likelier than at the last opportunity, if
    // anywhere (買ってきましょうか」では|ありません, not ではありま|せん).
    candidates_.clear();
    size_t shown = reached + 1;
    const auto add = [&](size_t slots) {
      if (contentOf(slots) > 0 && contentOf(slots) < shown) {
        candidates_.push_back(slots);
        shown = contentOf(slots);
      }
    };
    if (overflow && phrase_ends_.empty() && !break_ends_.empty()) {
      // Only places that leave the line at least half full: a short line is no better a cut
      // than the last place (乗り|過ごしちゃいますよね is worse than filling the line). After
      // closing punctuation first (しよう」|ではありません), then where the model nearly
      // sees a boundary.
      size_t closing = 0;
      size_t best = break_ends_.back();
      for (const size_t slots : break_ends_) {
        if (slots_[slots - 1].width < max_width_ / 2) continue;
        if (isClosing(para_->code_points[slots_[slots - 1].end.cp - 1])) closing = slots;
        if (scoreAt(slots) > scoreAt(best)) best = slots;
      }
      if (closing > 0) add(closing);
      if (scoreAt(best) > -kNearlyABoundary &&
          scoreAt(best) >= scoreAt(break_ends_.back()) + kMarkedlyLikelier)
        add(best);
    }
    for (auto it = phrase_ends_.rbegin(); it != phrase_ends_.rend(); ++it) {
      if (contentOf(*it) == 0) candidates_.push_back(*it);  // spaces ending the paragraph
      add(*it);
    }
    for (auto it = break_ends_.rbegin(); it != break_ends_.rend(); ++it) add(*it);
    for (size_t s = std::min(reached, shown); s > 0; --s) add(s);
    if (candidates_.empty()) {
      // Only spaces fit before a character wider than the line: it goes with them.
      return emit(start, slots_.size());
    }

    size_t chosen = candidates_.front();
    int checks = 0;
    for (const size_t slots : candidates_) {
      chosen = slots;
      const size_t shown_slots = contentOf(slots);
      if (shown_slots <= 1) break;  // one cluster (or none) cannot be cut further
      if (++checks > kMaxChecks) break;
      if (cleanWidth((*measure_)(run(start, shown_slots))) <= max_width_) break;
    }
    return emit(start, chosen);
  }

  size_t contentOf(size_t slots) const { return slots_[slots - 1].content; }

  int64_t scoreAt(size_t slots) const {
    return PhraseModel::japanese().score(para_->code_points, slots_[slots - 1].end.cp);
  }

  std::string_view run(Position start, size_t slots) const {
    if (slots == 0) return {};
    return para_->bytes.substr(start.byte, slots_[slots - 1].end.byte - start.byte);
  }

  // The line of the first `slots` clusters from `start`, without its trailing spaces.
  Position emit(Position start, size_t slots) {
    lines_.emplace_back(run(start, contentOf(slots)));
    return slots_[slots - 1].end;
  }

  float width(std::string_view cluster) {
    auto [it, inserted] = widths_.try_emplace(cluster, 0.0f);
    if (inserted) it->second = cleanWidth((*measure_)(cluster));
    return it->second;
  }

  const double max_width_;
  const TextMeasure* measure_;
  const size_t max_lines_;
  std::vector<std::string>& lines_;
  const Paragraph* para_ = nullptr;
  // Keyed by bytes of the text being broken, which outlives the filler.
  std::unordered_map<std::string_view, float> widths_;
  std::vector<Slot> slots_;
  std::vector<size_t> phrase_ends_;
  std::vector<size_t> break_ends_;
  std::vector<size_t> candidates_;
};

}  // namespace

LineBreaker::LineBreaker(std::string_view utf8) : text_(utf8) {
  if (!isValidUtf8(utf8)) {
    repaired_ = sanitizeUtf8(utf8);
    text_ = repaired_;
  }
  // Exactly as many as there are lead bytes (the text is valid now), so the array is never
  // copied to grow.
  code_points_.reserve(static_cast<size_t>(std::count_if(text_.begin(), text_.end(), [](char b) {
    return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
  })));
  size_t at = 0;
  while (!text_.empty()) {
    Span para{code_points_.size(), 0, at, 0};
    char32_t c = 0;
    size_t length = 0;
    while (at < text_.size()) {
      const Utf8Step step = decodeUtf8At(text_, at);
      c = step.code_point;
      length = step.length;
      if (isMandatoryBreak(c)) break;
      // libunibreak 1.1 ends its input at U+FFFF; U+FFFD has the same line-break class and
      // the same length, and widths are measured from the bytes.
      code_points_.push_back(c == 0xFFFF ? 0xFFFD : c);
      at += length;
    }
    para.cp_end = code_points_.size();
    para.byte_end = at;
    paragraphs_.push_back(para);
    if (at >= text_.size()) break;
    // CR LF is one break; a break at the very end still opens a last, empty line.
    at += length;
    if (c == 0x0D && at < text_.size() && text_[at] == '\n') ++at;
  }
  flags_.resize(code_points_.size());
  for (const Span& p : paragraphs_)
    classify(std::u32string_view(code_points_).substr(p.cp_begin, p.cp_end - p.cp_begin),
             flags_.data() + p.cp_begin);
}

std::vector<std::string> LineBreaker::lines(float max_width, const TextMeasure& measure,
                                            size_t max_lines) const {
  std::vector<std::string> lines;
  const bool wrap = max_width > 0.0f && std::isfinite(max_width) && measure;
  Filler filler(max_width, wrap ? &measure : nullptr, max_lines, lines);
  for (const Span& p : paragraphs_) {
    if (filler.full()) break;
    Paragraph para;
    para.bytes = text_.substr(p.byte_begin, p.byte_end - p.byte_begin);
    para.code_points = std::u32string_view(code_points_).substr(p.cp_begin, p.cp_end - p.cp_begin);
    para.flags = flags_.data() + p.cp_begin;
    filler.paragraph(para);
  }
  return lines;
}

std::vector<std::string> breakLines(std::string_view utf8, float max_width,
                                    const TextMeasure& measure, size_t max_lines) {
  if (utf8.empty() || max_lines == 0) return {};
  return LineBreaker(utf8).lines(max_width, measure, max_lines);
}

}  // namespace kaiwa
