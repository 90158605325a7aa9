/*
 * Gives the game's name as one compile-time constant for its includers.
 */
#pragma once

namespace kaiwa::game {
inline constexpr const char* kGameName = "Kaiwa";
}
