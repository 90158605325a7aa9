/*
 * Parses the list in one left-to-right pass: each piece between commas is a single number or a
 * range split at its first dash, and it is checked before its stages are appended. The first bad
 * piece fails the whole parse, so no partial list comes back.
 */
#include "bots/stage_list.h"

#include <charconv>

namespace kaiwa::bots {

namespace {

constexpr int32_t kLast = 8;

bool stageNumber(std::string_view s, int32_t& out) {
  if (s.empty() || s.size() > 2) return false;
  // from_chars stops at the first character that is not part of the number, so "3x" parses as 3
  // but leaves `end` short of the text and is refused.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= kLast;
}

}  // namespace

kaiwa::Result<std::vector<int32_t>> parseStageList(std::string_view text) {
  std::vector<int32_t> stages;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // A trailing comma leaves an empty last item, which stageNumber refuses.
    std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t dash = item.find('-');
    int32_t first = 0, last = 0;
    bool ok = dash == std::string_view::npos ? stageNumber(item, first) && (last = first, true)
                                             : stageNumber(item.substr(0, dash), first) &&
                                                   stageNumber(item.substr(dash + 1), last);
    if (!ok || last < first)
      return kaiwa::fail("'" + std::string(item) +
                         "' is not a stage from 1 to 8 or a range such as 2-5");
    for (int32_t s = first; s <= last; ++s) stages.push_back(s);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return stages;
}

}  // namespace kaiwa::bots
