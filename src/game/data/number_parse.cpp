#include "game/data/number_parse.h"

#include <charconv>
#include <system_error>

namespace kaiwa::game {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Index just past a run of digits starting at i.
size_t skipDigits(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

}  // namespace

std::optional<int32_t> parseInt32(std::string_view text) {
  std::string_view s = trimBlanks(text);
  size_t start = 0;
  // from_chars takes '-' but not '+', and would take "+-5" apart from the '+'; the grammar is
  // checked here so that it only ever sees [-]digits.
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);
  else if (!s.empty() && s.front() == '-')
    start = 1;
  size_t end = skipDigits(s, start);
  if (end == start || end != s.size()) return std::nullopt;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<float> parseFloat32(std::string_view text) {
  std::string_view s = trimBlanks(text);
  size_t i = 0;
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);
  else if (!s.empty() && s.front() == '-')
    i = 1;
  // from_chars alone would accept "inf", "nan", hex digits after a "0x" cut off, and
  // exponents; only digits with at most one point reach it.
  const size_t int_end = skipDigits(s, i);
  size_t end = int_end;
  bool digits = int_end > i;
  if (end < s.size() && s[end] == '.') {
    const size_t frac_end = skipDigits(s, end + 1);
    digits = digits || frac_end > end + 1;
    end = frac_end;
  }
  if (!digits || end != s.size()) return std::nullopt;
  float value = 0.0f;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace kaiwa::game
