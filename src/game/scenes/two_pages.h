#pragma once
// The page logic the ending and the game-over screens share: two pages, "anim/base/page0" and
// "anim/base/page1", the first shown on entry and the second after one press of the next
// button.

#include <cstdint>

namespace kaiwa {
class GameObject;
}

namespace kaiwa::game {

class MainProcessCode;

// Shows page 0 or 1 of `screen` and hides the other; any other page number changes nothing.
void showPage(kaiwa::GameObject* screen, int32_t page);

// The next button, once pressed and clicked: on the first page it turns to the second, which
// comes with a fresh trap popup, and returns false; on the second it closes the popup and
// returns true, so the caller leaves the scene.
bool nextPageOrLeave(MainProcessCode& m, kaiwa::GameObject* screen, int32_t& page);

}  // namespace kaiwa::game
