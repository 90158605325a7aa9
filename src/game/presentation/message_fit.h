#pragma once
// Whether a chat message fits its row: the message templates give each side's bubble a box
// (wrap width, height, font size and the smallest size it may shrink to), and a message that
// is too tall for it even at the smallest size would run into the row below. Content checks
// use this without a font file, with the estimated metrics of engine/text/text_fit.h, which
// measure Japanese as the game's font draws it and Latin text a little wider.

#include <optional>
#include <string>
#include <string_view>

#include "engine/text/text_fit.h"

namespace kaiwa::game {

// One side's box, in the template's layout units.
struct MessageBox {
  kaiwa::FitBox box;
};

// The box of the first text label in the template file at `prefab_file`, or nothing when the
// file cannot be read, has no text label or gives the label no box (no height to fit).
std::optional<MessageBox> readMessageBox(const std::string& prefab_file);

// Why `text` does not fit `box` even at its smallest size, or nothing when it fits.
std::optional<std::string> messageTooLong(const MessageBox& box, std::string_view text);

}  // namespace kaiwa::game
