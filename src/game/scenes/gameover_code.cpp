/*
 * Shows two game-over pages and then re-enters the play state. `selected_stage` is left untouched,
 * which is what makes the same stage start again; `page` is reset on entry and handed to the page
 * helpers on each accepted press.
 */
#include "game/scenes/gameover_code.h"

#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/two_pages.h"

namespace kaiwa::game {

void GameoverCode::init() {
  enterScene(objectGameoverBase);
  page = 0;
  setStatus();
  applyMusicRule();
  if (MainProcessCode* m = main()) m->showTrap();
}

void GameoverCode::destroy() {
  destroyClone(objectGameoverBase);
}

void GameoverCode::setStatus() {
  showPage(objectGameoverBase.get(), page);
}

void GameoverCode::process() {
  MainProcessCode* m = main();
  if (!m || !m->checkInput(INPUT_BUTTON_NEXT)) return;
  click();
  if (!nextPageOrLeave(*m, objectGameoverBase.get(), page)) return;
  m->setChangeState(MainProcessCode::STATE_PLAY, 0);
}

}  // namespace kaiwa::game
