#include "engine/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace kaiwa {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Skips whole words of ASCII, which is most of what the game reads (keys, numbers, markup).
size_t asciiPrefix(std::string_view text, size_t from) {
  size_t i = from;
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

size_t firstInvalidUtf8(std::string_view text) {
  size_t i = 0;
  while (true) {
    i = asciiPrefix(text, i);
    if (i >= text.size()) return text.size();
    const Utf8Step step = decodeUtf8At(text, i);
    if (!step.valid) return i;
    i += step.length;
  }
}

Utf8Step decodeUtf8At(std::string_view text, size_t offset) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(offset);
  if (lead < 0x80) return {lead, 1, true};

  // The ranges of Unicode's table of well-formed byte sequences: the second byte's range
  // narrows after E0, ED, F0 and F4 so that overlongs, surrogates and values above U+10FFFF
  // fail at the second byte.
  size_t trailing = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }

  for (size_t i = 1; i <= trailing; ++i) {
    if (offset + i >= text.size()) return {kReplacementCharacter, i, false};
    const unsigned char b = byte(offset + i);
    if (b < low || b > high) return {kReplacementCharacter, i, false};
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3Fu);
  }
  return {value, trailing + 1, true};
}

bool isValidUtf8(std::string_view text) {
  return firstInvalidUtf8(text) == text.size();
}

std::string sanitizeUtf8(std::string_view text) {
  size_t bad = firstInvalidUtf8(text);
  if (bad == text.size()) return std::string(text);

  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (true) {
    out.append(text.substr(i, bad - i));
    if (bad == text.size()) break;
    out.append(kReplacementUtf8, 3);
    i = bad + decodeUtf8At(text, bad).length;
    bad = i + firstInvalidUtf8(text.substr(i));
  }
  return out;
}

std::vector<CodePointSpan> decodeUtf8(std::string_view text) {
  std::vector<CodePointSpan> spans;
  spans.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Step step = decodeUtf8At(text, i);
    spans.push_back({step.code_point, i, step.length});
    i += step.length;
  }
  return spans;
}

std::string quotedExcerpt(std::string_view text, size_t max_bytes) {
  size_t cut = text.size();
  if (cut > max_bytes) {
    cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string s;
  s.reserve(cut + 5);
  s.append(1, '"').append(text.substr(0, cut)).append(cut < text.size() ? "...\"" : "\"");
  return s;
}

}  // namespace kaiwa
