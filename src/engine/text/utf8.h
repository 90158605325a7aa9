#pragma once
// UTF-8 checking, repair and decoding for text that comes from outside (data files, settings,
// the network). Text is repaired once, before any library sees it: an ill-formed sequence is
// replaced by U+FFFD, one per maximal subpart, as Unicode recommends (so "\xE3\x81" then "a"
// gives one U+FFFD then "a", and an overlong "\xC0\xAF" gives two). Surrogates and code points
// above U+10FFFF are ill-formed too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kaiwa {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoding step. `valid` is false when the bytes at that place are ill-formed; then
// `code_point` is U+FFFD and `length` covers the maximal subpart (at least one byte), so a
// loop over steps always moves on.
struct Utf8Step {
  char32_t code_point = 0;
  size_t length = 1;
  bool valid = true;
};

// Decodes the sequence starting at `offset`; `offset` must be inside `text`.
Utf8Step decodeUtf8At(std::string_view text, size_t offset);

bool isValidUtf8(std::string_view text);
// Offset of the first ill-formed sequence, or text.size() when all of it is valid.
size_t firstInvalidUtf8(std::string_view text);
// `text` in double quotes for a message, cut after `max_bytes` at a character boundary ("...").
std::string quotedExcerpt(std::string_view text, size_t max_bytes = 40);

// `text` with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string sanitizeUtf8(std::string_view text);

// A code point and the bytes it occupies in the decoded text.
struct CodePointSpan {
  char32_t code_point = 0;
  size_t offset = 0;
  size_t length = 0;
};

// Every code point of `text` with its byte range; ill-formed bytes decode as U+FFFD spans.
std::vector<CodePointSpan> decodeUtf8(std::string_view text);

}  // namespace kaiwa
