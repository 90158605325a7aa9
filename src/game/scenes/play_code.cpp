#include "game/scenes/play_code.h"

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void PlayCode::init() {
  enterScene(objectPlayBase);
  miss_count = 0;
  gameover = false;
  mode = 0;
  setStatus();
  setMode(0);
  applyMusicRule();
  if (MainProcessCode* m = main()) m->showPlayWait();
}

void PlayCode::destroy() {
  destroyClone(objectPlayBase);
}

void PlayCode::setStatus() {}

void PlayCode::setMode(int32_t param) {
  mode = param;
  setChildActive(objectPlayBase.get(), "anim/base/INPUT_BUTTON_NEXT", mode == 0);
  setChildActive(objectPlayBase.get(), "anim/base/INPUT_BUTTON_ANSWER", mode != 0);
}

void PlayCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  if (m->checkInput(INPUT_BUTTON_CONFIG)) {
    click();
    m->showConfig();
  }
  if (mode == 1) {
    if (m->checkInput(INPUT_BUTTON_ANSWER)) {
      click();
      m->showAnswerSelect();
    }
    return;
  }
  if (mode == 0 && m->checkInput(INPUT_BUTTON_NEXT)) {
    click();
    m->setChangeState(MainProcessCode::STATE_ENDING, 0);
  }
}

void PlayCode::missCount() {
  ++miss_count;
  if (miss_count > 2) gameover = true;
}

void PlayCode::successTo() {
  setMode(0);
}

void PlayCode::gameoverTo() {
  if (MainProcessCode* m = main()) m->setChangeState(MainProcessCode::STATE_GAMEOVER, 0);
}

}  // namespace kaiwa::game
