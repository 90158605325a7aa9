#pragma once
// The keyboard as a finger: each key command presses a button through the world's pointer,
// where the button is on screen, so every rule of a tap still holds: a covered or hidden
// button cannot be pressed, a press on it tints it, and its code reaches the game the way a
// tap's does. A command picks the first of its buttons that a tap at its centre would reach.

#include <optional>

#include "engine/core/types.h"
#include "engine/input/key_command.h"

namespace kaiwa {
class World;
}

namespace kaiwa::bots {

// Where `command` would tap, or none when no button of it can be pressed now.
std::optional<Vec2> keySpot(kaiwa::World& world, KeyCommand command);
// Taps there (Began in the next frame, Ended in the one after); false when nothing was pressed.
bool pressKey(kaiwa::World& world, KeyCommand command);

}  // namespace kaiwa::bots
