#include "game/data/text_caps.h"

#include "game/data/data_tables.h"

namespace kaiwa::game {

namespace {

// Code points in `text`, counted as bytes that do not continue a sequence; `stop` once more
// than `stop` were seen. Ill-formed bytes count one each, which only makes the cap stricter.
size_t charactersUpTo(std::string_view text, size_t stop) {
  size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (count > stop) break;
  }
  return count;
}

std::string tooLong(const TextCap& cap, std::string_view text) {
  // The exact length of a very long text would cost a second pass for a number nobody needs
  // exactly; the byte count says how far off it is.
  return std::to_string(text.size()) + " bytes, more than the " + std::to_string(cap.characters) +
         " characters " + cap.what + " may hold";
}

}  // namespace

const TextCap& columnCap(int column) {
  switch (column) {
    case DataCode::COLUMN_MES:
      return kMessageCap;
    case DataCode::COLUMN_SEL:
      return kCandidatesCap;
    default:
      return kNumberTextCap;
  }
}

std::optional<std::string> overCap(const TextCap& cap, std::string_view text) {
  // A text of no more bytes than the cap holds no more characters either.
  if (text.size() <= cap.characters) return std::nullopt;
  if (charactersUpTo(text, cap.characters) <= cap.characters) return std::nullopt;
  return tooLong(cap, text);
}

std::optional<std::string> candidatesOverCap(std::string_view sel) {
  if (auto problem = overCap(kCandidatesCap, sel)) return problem;
  if (sel.size() <= kCandidateCap.characters) return std::nullopt;
  int number = 1;
  for (size_t begin = 0;; ++number) {
    const size_t comma = sel.find(',', begin);
    const std::string_view piece =
        sel.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    if (auto problem = overCap(kCandidateCap, piece))
      return "candidate " + std::to_string(number) + ": " + *problem;
    if (comma == std::string_view::npos) return std::nullopt;
    begin = comma + 1;
  }
}

}  // namespace kaiwa::game
