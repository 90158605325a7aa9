/*
 * Prints the laid-out texts of a data file for checking by eye. The content goes through
 * loadDataFile first, then every stage and row is walked, and each text is laid out by TextPlaces
 * and turned into one line by formatLines. The result reports only whether the file loaded: a text
 * that does not fit is marked in the output but does not make the call fail.
 */
#include "game/presentation/data_lines.h"

#include <string>

#include "game/data/candidates.h"
#include "game/data/data_file.h"
#include "game/data/data_tables.h"

namespace kaiwa::game {

std::string formatLines(const TextLayout& layout) {
  std::string out;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    // The bar stands between lines only, so a single-line text shows none.
    if (i > 0) out += '|';
    out += layout.lines[i];
  }
  if (!layout.fits)
    out += "   [does not fit: " + std::to_string(layout.lines.size()) + " lines at " +
           std::to_string(layout.font_px) + " px are " + std::to_string(layout.height) +
           " px tall]";
  return out;
}

bool printDataLines(std::string_view content, const TextPlaces& places, const FontAtSize& font,
                    std::ostream& out) {
  DataCode data;
  const LoadResult loaded = loadDataFile(content, data);
  if (!loaded.ok) {
    out << "the game does not load this file: " << loaded.error << '\n';
    return false;
  }
  for (int32_t stage = 0; stage < DataCode::STAGE_MAX; ++stage) {
    for (int32_t row = 0; row < DataCode::STORY_MAX; ++row) {
      const std::string name =
          "Story" + std::to_string(stage) + " element" + std::to_string(row) + " ";
      const auto mes = data.getDataStory_MES(stage, row);
      if (mes && !mes->empty()) {
        // The row's side value picks the bubble, since the two sides may have different boxes and
        // wrap differently: zero is left, anything else right.
        const TextPlace side = data.getDataStory_SIDE(stage, row) != 0 ? TextPlace::RightMessage
                                                                       : TextPlace::LeftMessage;
        out << name << "MES: " << formatLines(places.layout(side, *mes, font)) << '\n';
      }
      const auto sel = data.getDataStory_SELECTS(stage, row);
      // A row without candidates is no question, so its hint is not printed either.
      if (!sel || sel->empty()) continue;
      const std::vector<std::string> candidates = splitCandidates(*sel);
      for (size_t i = 0; i < candidates.size(); ++i)
        out << name << "SEL" << i + 1 << ": "
            << formatLines(places.layout(TextPlace::Candidate, candidates[i], font)) << '\n';
      if (const auto hint = data.getDataStory_HINT(stage, row)) {
        // The author's hint is shown instead of naming a wrong candidate.
        out << name << "HINT: " << formatLines(places.layout(TextPlace::Hint, *hint, font)) << '\n';
        continue;
      }
      // Candidate 0 is the right answer and gets no elimination hint.
      for (size_t i = 1; i < candidates.size(); ++i) {
        // A candidate with the same text as the right one is not ruled out. The numbering keeps
        // its gap: if the second of three repeats the first, only HINT3 is printed.
        if (candidates[i] == candidates[0]) continue;
        const std::string hint = eliminationHint(candidates[i]);
        out << name << "HINT" << i + 1 << ": "
            << formatLines(places.layout(TextPlace::Hint, hint, font)) << '\n';
      }
    }
  }
  return true;
}

}  // namespace kaiwa::game
