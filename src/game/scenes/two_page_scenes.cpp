// The ending and game-over scenes share one shape: two pages, each turned with the next button,
// and a way straight back into play.

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/gameover_code.h"

namespace kaiwa::game {

namespace {

// Sets both pages on every call, so whichever one showed before, just the requested page is left
// active.
void showPage(kaiwa::GameObject* screen, int32_t page) {
  if (page != 0 && page != 1) return;
  setChildActive(screen, "anim/base/page0", page == 0);
  setChildActive(screen, "anim/base/page1", page == 1);
}

}  // namespace

void EndingCode::init() {
  enterScene(objectEndingBase);
  // The reset has to precede setStatus(), which draws from `page`; without it a second visit would
  // open on the page where the last one ended.
  page = 0;
  setStatus();
  applyMusicRule();
}

void EndingCode::destroy() {
  destroyClone(objectEndingBase);
}

void EndingCode::setStatus() {
  showPage(objectEndingBase.get(), page);
}

void EndingCode::process() {
  MainProcessCode* m = main();
  if (!m || !m->checkInput(INPUT_BUTTON_NEXT)) return;
  click();
  if (page == 0) {
    page = 1;
    setStatus();
    // Returning here makes one press do one thing: turn the page or leave, never both.
    return;
  }
  // Moves on to the following stage and wraps after the last: stage 2 leads to 3, and stage 7 to
  // 0, since 7 + 1 reaches the count of eight.
  m->selected_stage =
      m->selected_stage + 1 >= MainProcessCode::kStageCount ? 0 : m->selected_stage + 1;
  m->setChangeState(MainProcessCode::STATE_PLAY, 0);
}

void GameoverCode::init() {
  enterScene(objectGameoverBase);
  page = 0;
  setStatus();
  applyMusicRule();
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
  if (page == 0) {
    page = 1;
    setStatus();
    return;
  }
  // `selected_stage` is left alone, so play resumes with the same stage.
  m->setChangeState(MainProcessCode::STATE_PLAY, 0);
}

}  // namespace kaiwa::game
