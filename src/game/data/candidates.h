#pragma once
// The candidate list of a question row, as the question opens: line feeds in the SEL text are
// dropped, "<BR>" becomes a line break, and the text is split at every "," (empty pieces count).
// The first piece is the right reply. The play scene, the checker and the bot read it here, so
// they can never disagree on what the player is shown.

#include <string>
#include <string_view>
#include <vector>

namespace kaiwa::game {

std::vector<std::string> splitCandidates(std::string_view sel);

// The hint that rules out one wrong candidate, "「…」ではありません": the candidate's line
// breaks, which fit its cell, are dropped, so it reads as one sentence.
std::string eliminationHint(std::string_view candidate);

}  // namespace kaiwa::game
