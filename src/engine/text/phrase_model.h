#pragma once
// Where Japanese text may be cut into phrases: a BudouX model read by our own code. Japanese
// writes no spaces, and UAX #14 lets a line break between almost any two characters, inside
// words (マグ|カップ) and numbers (1万|5000円) too; the phrase model says which of those places
// fall between phrases, so the line breaker can keep words and a number with its unit whole.
//
// A model is a set of weighted features of the characters around a place: the single
// characters three before to three after it (groups "UW1".."UW6"), the pairs (BW1..BW3) and
// the triples (TW1..TW4) that touch it. A place is a phrase boundary when the weights of the
// features present there add up to more than half the sum of all weights. The model is plain
// data (about 20 kB for Japanese): `japanese()` is the one the game ships, built into the
// program from content/text/phrases_ja.json.
//
// Cost: one table look-up per character and seven hash look-ups per place; the model holds a
// 128 kB table of the characters it knows. Immutable once built, so one model serves any
// number of threads.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kaiwa {

class PhraseModel;

struct PhraseModelResult {
  std::shared_ptr<const PhraseModel> model;  // null on failure
  std::string error;                         // why not, when the model is null
};

class PhraseModel {
 public:
  // Reads a model in BudouX's JSON form: an object of feature groups, each an object from a
  // run of one (UW), two (BW) or three (TW) characters to an integer weight.
  static PhraseModelResult parse(std::string_view json);

  // The Japanese model built into the program.
  static const PhraseModel& japanese();

  // Whether a phrase starts at `text[at]`, for 0 < at < text.size(); the characters around
  // it, up to three on each side, decide.
  bool startsPhrase(std::u32string_view text, size_t at) const { return score(text, at) > 0; }
  // How strongly the model sees a boundary there: above 0 it is one; among places that are
  // not, the higher the likelier. 0 outside 0 < at < text.size().
  int64_t score(std::u32string_view text, size_t at) const;

  // `utf8` (valid UTF-8) cut into its phrases.
  std::vector<std::string> phrases(std::string_view utf8) const;

 private:
  PhraseModel() = default;

  // Which known character `c` is: 1..alphabet size, or 0 for one the model never mentions
  // (no feature can hold it).
  uint32_t symbol(char32_t c) const;

  static constexpr int kUnigramGroups = 6;
  static constexpr int kSymbolBits = 12;

  std::vector<uint16_t> bmp_symbols_;  // by code point below U+10000
  std::unordered_map<char32_t, uint16_t> other_symbols_;
  std::vector<int32_t> unigrams_[kUnigramGroups];  // by symbol
  std::unordered_map<uint64_t, int32_t> ngrams_;   // group and two or three symbols
  int64_t total_ = 0;                              // of every weight in the model
};

}  // namespace kaiwa
