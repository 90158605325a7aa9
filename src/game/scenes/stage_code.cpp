#include "game/scenes/stage_code.h"

#include <string>

#include "engine/core/object.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void StageCode::init() {
  enterScene(objectStageBase);
  MainProcessCode* m = main();
  if (!m) return;
  old_page = m->selected_page;
  page_timer = 0.0f;
  setStatus();
  applyMusicRule();
  setPage(m->selected_page);
}

void StageCode::destroy() {
  destroyClone(objectStageBase);
}

void StageCode::setStatus() {
  MainProcessCode* m = main();
  if (!m) return;
  kaiwa::GameObject* screen = objectStageBase.get();
  for (int i = 0; i < MainProcessCode::kStageCount; ++i) {
    std::string page = i < 4 ? "anim/base/anim_page/page0/" : "anim/base/anim_page/page1/";
    setChildText(screen, page + "text" + std::to_string(i),
                 m->data().DATA_TITLES[static_cast<size_t>(i)].value_or(""));
    setChildActive(screen, page + "clear_ribon" + std::to_string(i),
                   m->data_clear[static_cast<size_t>(i)] != 0);
  }
}

void StageCode::setPage(int32_t page) {
  if (kaiwa::GameObject* strip = childAt(objectStageBase.get(), "anim/base/anim_page")) {
    kaiwa::Vec2 p = strip->localPosition();
    strip->setLocalPosition({static_cast<float>(page) * -6.0f, p.y});
  }
}

void StageCode::changePage(int32_t, int32_t) {}

void StageCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  if (m->checkInput(INPUT_BUTTON_BACK)) {
    click();
    m->setChangeState(MainProcessCode::STATE_INTRO, 0);
  }
  if (int32_t cell = m->checkCellInput(); cell >= 0 && cell < MainProcessCode::kStageCount) {
    click();
    m->selected_stage = cell;
    m->setChangeState(MainProcessCode::STATE_PLAY, 0);
  }
}

}  // namespace kaiwa::game
