/*
 * Turns a two-page screen and tells the caller when to leave, keeping the trap popup in step with
 * the page.
 */
#include "game/scenes/two_pages.h"

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void showPage(kaiwa::GameObject* screen, int32_t page) {
  if (page != 0 && page != 1) return;
  setChildActive(screen, "anim/base/page0", page == 0);
  setChildActive(screen, "anim/base/page1", page == 1);
}

bool nextPageOrLeave(MainProcessCode& m, kaiwa::GameObject* screen, int32_t& page) {
  if (page == 0) {
    // `page` is the caller's own variable, so the next press takes the other path.
    page = 1;
    showPage(screen, page);
    m.hideTrap();
    m.showTrap();
    return false;
  }
  m.hideTrap();
  return true;
}

}  // namespace kaiwa::game
