/*
 * Splits a question's SEL text into its candidates and builds the hint sentence that names a wrong
 * one.
 */
#include "game/data/candidates.h"

namespace kaiwa::game {

std::vector<std::string> splitCandidates(std::string_view sel) {
  static constexpr std::string_view kBreak = "<BR>";
  std::string text;
  text.reserve(sel.size());
  for (char ch : sel)
    if (ch != '\n') text += ch;
  // Starting with one piece means the result is never empty: "" gives one empty candidate, and
  // "a,,b" gives three.
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kBreak.size(), kBreak) == 0) {
      pieces.back() += '\n';
      i += kBreak.size();
    } else if (text[i] == ',') {
      pieces.emplace_back();
      ++i;
    } else {
      pieces.back() += text[i++];
    }
  }
  return pieces;
}

std::string eliminationHint(std::string_view candidate) {
  std::string name;
  for (char ch : candidate)
    if (ch != '\n') name += ch;
  return "\u300C" + name + "\u300D\u3067\u306F\u3042\u308A\u307E\u305B\u3093";
}

}  // namespace kaiwa::game
