#pragma once
// The page switch the ending and game-over screens share: "anim/base/page0" or
// "anim/base/page1" is shown, the other hidden; any other page number changes nothing.

#include <cstdint>

#include "game/core/child_paths.h"

namespace kaiwa::game {

inline void showTwoPagePage(kaiwa::GameObject* screen, int32_t page) {
  if (page != 0 && page != 1) return;
  setChildActive(screen, "anim/base/page0", page == 0);
  setChildActive(screen, "anim/base/page1", page == 1);
}

}  // namespace kaiwa::game
