#include "game/scenes/ending_code.h"

#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/two_pages.h"

namespace kaiwa::game {

void EndingCode::init() {
  enterScene(objectEndingBase);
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
    return;
  }
  m->selected_stage =
      m->selected_stage + 1 >= MainProcessCode::kStageCount ? 0 : m->selected_stage + 1;
  m->setChangeState(MainProcessCode::STATE_PLAY, 0);
}

}  // namespace kaiwa::game
