/*
 * Turns a JSON model into lookup tables and scores places in a text against them. parse numbers
 * each distinct character from 1, keeps single-character weights in vectors indexed by that number
 * and the longer runs in one hash map under a packed key, and sums every weight into the total.
 * score translates the characters around a place into the same numbers and adds up the weights it
 * finds, and phrases cuts the text where that score is positive. Both sides must build keys with
 * ngramKey, or the look-ups miss.
 */
#include "engine/text/phrase_model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/json.h"
#include "engine/text/utf8.h"

namespace kaiwa {

// The bytes of content/text/phrases_ja.json, compiled in by the build.
extern const unsigned char kJapanesePhraseModelJson[];
extern const size_t kJapanesePhraseModelJsonSize;

namespace {

// A feature group: which characters around the place before text[at] it reads, as offsets
// from `at`.
struct Group {
  std::string_view name;
  int first;  // offset of its first character
  int length;
};

// The order matters: the position in this array is the group number, and the first kUnigramGroups
// entries must be the one-character groups because that number indexes unigrams_. Offsets run from
// -3 to 2, which is exactly the window score fills.
constexpr std::array<Group, 13> kGroups = {{
    {"UW1", -3, 1},
    {"UW2", -2, 1},
    {"UW3", -1, 1},
    {"UW4", 0, 1},
    {"UW5", 1, 1},
    {"UW6", 2, 1},
    {"BW1", -2, 2},
    {"BW2", -1, 2},
    {"BW3", 0, 2},
    {"TW1", -3, 3},
    {"TW2", -2, 3},
    {"TW3", -1, 3},
    {"TW4", 0, 3},
}};

// Packs the group and three fixed-width symbol fields, with 0 in the unused ones. With 12 bits,
// group 7 and symbols 5 and 9 give 7 << 36 | 5 << 24 | 9 << 12. Each symbol must fit in `bits`, or
// it would spill into its neighbour.
uint64_t ngramKey(size_t group, const uint32_t* symbols, int length, int bits) {
  uint64_t key = group;
  for (int i = 0; i < 3; ++i) key = (key << bits) | (i < length ? symbols[i] : 0u);
  return key;
}

}  // namespace

uint32_t PhraseModel::symbol(char32_t c) const {
  if (c < bmp_symbols_.size()) return bmp_symbols_[c];
  const auto it = other_symbols_.find(c);
  return it == other_symbols_.end() ? 0u : it->second;
}

PhraseModelResult PhraseModel::parse(std::string_view json) {
  JsonResult parsed = parseJson(json);
  if (!parsed.ok()) return {nullptr, "phrase model: " + parsed.error};
  if (!parsed.value.isObject()) return {nullptr, "phrase model: not a JSON object"};

  std::shared_ptr<PhraseModel> model(new PhraseModel());
  // Sized before the first call of symbol, since new characters are written below by direct index.
  model->bmp_symbols_.assign(0x10000, 0);
  // Numbering starts at 1 because 0 means an unknown character.
  uint32_t next_symbol = 1;
  // 4095, the largest value that fits a 12-bit field of the key.
  constexpr uint32_t kMaxSymbols = (1u << kSymbolBits) - 1;

  const Json& root = parsed.value;
  for (size_t g = 0; g < root.size(); ++g) {
    const std::string& name = root.keys()[g];
    size_t group = kGroups.size();
    for (size_t k = 0; k < kGroups.size(); ++k)
      if (kGroups[k].name == name) group = k;
    if (group == kGroups.size()) return {nullptr, "phrase model: unknown feature group " + name};
    const Json& features = root[g];
    if (!features.isObject()) return {nullptr, "phrase model: group " + name + " is not an object"};

    for (size_t f = 0; f < features.size(); ++f) {
      const std::string& run = features.keys()[f];
      // A NAN fallback fails the isfinite test below, and the 1e9 limit keeps the cast to int32_t
      // in range.
      const double weight = features[f].asNumber(NAN);
      if (!std::isfinite(weight) || weight != std::floor(weight) || std::fabs(weight) > 1e9)
        return {nullptr,
                "phrase model: " + name + " " + quotedExcerpt(run) + " has no integer weight"};
      if (!isValidUtf8(run))
        return {nullptr, "phrase model: " + name + " has a key that is not UTF-8"};
      const std::vector<CodePointSpan> chars = decodeUtf8(run);
      // Besides matching the group, this bounds the run to three characters, so the loop below
      // stays inside symbols[3].
      if (static_cast<int>(chars.size()) != kGroups[group].length)
        return {nullptr, "phrase model: " + name + " " + quotedExcerpt(run) + " is not " +
                             std::to_string(kGroups[group].length) + " characters long"};
      uint32_t symbols[3] = {0, 0, 0};
      for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].code_point;
        uint32_t s = model->symbol(c);
        // A character keeps one symbol across all groups, so score needs to look it up only once
        // per place.
        if (s == 0) {
          if (next_symbol > kMaxSymbols)
            return {nullptr, "phrase model: more than " + std::to_string(kMaxSymbols) +
                                 " distinct characters"};
          s = next_symbol++;
          if (c < 0x10000)
            model->bmp_symbols_[c] = static_cast<uint16_t>(s);
          else
            model->other_symbols_[c] = static_cast<uint16_t>(s);
        }
        symbols[i] = s;
      }
      const auto w = static_cast<int32_t>(weight);
      model->total_ += w;
      if (group < kUnigramGroups) {
        std::vector<int32_t>& table = model->unigrams_[group];
        if (table.size() <= symbols[0]) table.resize(symbols[0] + 1, 0);
        table[symbols[0]] += w;
      } else {
        model->ngrams_[ngramKey(group, symbols, kGroups[group].length, kSymbolBits)] += w;
      }
    }
  }
  // Every table gets an entry for every symbol, so score can index without a range check even when
  // a character occurs only in other groups.
  for (std::vector<int32_t>& table : model->unigrams_) table.resize(next_symbol, 0);
  return {std::move(model), {}};
}

const PhraseModel& PhraseModel::japanese() {
  // Parsed on the first call only; initialisation of a function-local static is thread-safe.
  static const std::shared_ptr<const PhraseModel> model = [] {
    PhraseModelResult r = parse(std::string_view(
        reinterpret_cast<const char*>(kJapanesePhraseModelJson), kJapanesePhraseModelJsonSize));
    // The model is part of the program: a broken one is a build fault, not an input fault.
    if (!r.model) {
      std::fprintf(stderr, "kaiwa: built-in %s\n", r.error.c_str());
      std::abort();
    }
    return r.model;
  }();
  return *model;
}

int64_t PhraseModel::score(std::u32string_view text, size_t at) const {
  if (at == 0 || at >= text.size()) return 0;
  // Symbols of text[at - 3] .. text[at + 2]; 0 outside the text or for unknown characters.
  uint32_t window[6];
  for (int i = 0; i < 6; ++i) {
    // Signed, because near the start of the text the index goes below zero.
    const auto index = static_cast<std::ptrdiff_t>(at) + i - 3;
    window[i] = index >= 0 && static_cast<size_t>(index) < text.size()
                    ? symbol(text[static_cast<size_t>(index)])
                    : 0u;
  }
  // With a total of 100, weights present of 60 give 20, a boundary; exactly 50 gives 0, which is
  // none.
  int64_t present = 0;
  for (size_t g = 0; g < kGroups.size(); ++g) {
    // window + 3 is text[at], so an offset of -3 lands on window[0].
    const uint32_t* run = window + 3 + kGroups[g].first;
    bool known = true;
    for (int i = 0; i < kGroups[g].length; ++i) known = known && run[i] != 0;
    if (!known) continue;
    if (g < kUnigramGroups) {
      present += unigrams_[g][run[0]];
    } else {
      const auto it = ngrams_.find(ngramKey(g, run, kGroups[g].length, kSymbolBits));
      if (it != ngrams_.end()) present += it->second;
    }
  }
  // Twice the excess of the weights present over half the total, without the fraction.
  return 2 * present - total_;
}

std::vector<std::string> PhraseModel::phrases(std::string_view utf8) const {
  std::vector<std::string> out;
  const std::vector<CodePointSpan> spans = decodeUtf8(utf8);
  std::u32string text;
  text.reserve(spans.size());
  for (const CodePointSpan& s : spans) text += s.code_point;
  for (size_t i = 0; i < spans.size(); ++i) {
    // The first character always opens a phrase, since score gives 0 there; this also makes
    // out.back() valid below.
    if (i == 0 || startsPhrase(text, i)) out.emplace_back();
    out.back().append(utf8.substr(spans[i].offset, spans[i].length));
  }
  return out;
}

}  // namespace kaiwa
