#pragma once
// `kaiwa check --lines`: every text of a data file that the play scene lays out, as it lays
// it out, one line per text: "Story3 element12 MES: first line|second line". A message is
// shown in its side's bubble; a question row's candidates follow as SEL1.. (in the file's
// order, the right one first) and the hints that rule out its wrong ones as HINT2.. (named
// after the candidate they rule out), or the author's own hint of the row as HINT. A text too tall
// for its box even at its smallest size says so after its lines, with the size it would be drawn
// at.

#include <ostream>
#include <string_view>

#include "engine/text/text_layout.h"
#include "game/presentation/text_places.h"

namespace kaiwa::game {

// Loads `content` as the game does and prints its texts; false (and the reason on `out`) when
// the game would not load it.
bool printDataLines(std::string_view content, const TextPlaces& places, const FontAtSize& font,
                    std::ostream& out);

// The layout of one text as the line above prints it, after the colon.
std::string formatLines(const TextLayout& layout);

}  // namespace kaiwa::game
