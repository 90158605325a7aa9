#pragma once
// What a key asks of the game, whatever key it was: the back end maps its keys to these, and
// the game's keyboard turns each into a press of a button on screen.

namespace kaiwa {

enum class KeyCommand {
  Confirm,  // Return, Space: the screen's main button
  Back,     // Escape: close the top panel, or open the settings
  Reply1,   // 1 to 4: a reply in the reply panel
  Reply2,
  Reply3,
  Reply4,
};

}  // namespace kaiwa
