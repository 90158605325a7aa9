/*
 * Runs the stage select on top of state kept in the main process: `selected_page` and
 * `selected_stage` live there, while this controller holds only the screen clone and the page-turn
 * timer. init() fills in titles and ribbons and places the page strip without animation. After
 * that process() reads the buttons, and a page press goes through changePage(), which starts the
 * clip and the timer that holds further input.
 */
#include "game/scenes/stage_code.h"

#include <algorithm>
#include <string>

#include "engine/anim/animation_player.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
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
  // The strip is placed directly, with no clip or timer, so the scene opens on the remembered page
  // and takes input at once.
  setPage(m->selected_page);
  showArrows();
}

void StageCode::destroy() {
  destroyClone(objectStageBase);
}

void StageCode::setStatus() {
  MainProcessCode* m = main();
  if (!m) return;
  kaiwa::GameObject* screen = objectStageBase.get();
  for (int i = 0; i < MainProcessCode::kStageCount; ++i) {
    // Stages 0 to 3 sit under page0 and 4 to 7 under page1, but the child numbers run on across
    // pages: stage 5 is "page1/text5", not "page1/text1".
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
    // Page 1 puts the strip at x = 1 * -6.0 = -6.0, moving it left to bring the second page into
    // view; y is kept.
    strip->setLocalPosition({static_cast<float>(page) * kPageWidth, p.y});
  }
}

void StageCode::showArrows() {
  MainProcessCode* m = main();
  kaiwa::GameObject* screen = objectStageBase.get();
  if (!m || !screen) return;
  auto dim = [&](const char* path, bool usable) {
    if (kaiwa::GameObject* arrow = childAt(screen, path))
      arrow->setAlpha(usable ? 1.0f : kDimmedArrowAlpha);
  };
  dim("anim/base/INPUT_BUTTON_LEFT", m->selected_page > 0);
  dim("anim/base/INPUT_BUTTON_RIGHT", m->selected_page < PAGE_MAX - 1);
}

void StageCode::changePage(int32_t opage, int32_t npage) {
  // Only 0 to 1 and 1 to 0 have a clip. A press at the edge, such as left on page 0, arrives as 0
  // to 0 and returns before the timer is set, so it holds no input.
  const char* clip = nullptr;
  if (opage == 0 && npage == 1) clip = "page_index0_to_index1";
  if (opage == 1 && npage == 0) clip = "page_index1_to_index0";
  if (!clip) return;
  MainProcessCode* m = main();
  kaiwa::GameObject* strip = childAt(objectStageBase.get(), "anim/base/anim_page");
  if (auto* anim = strip ? strip->getComponent<kaiwa::AnimationPlayer>() : nullptr; m && anim)
    m->setAnimation(anim, clip);
  else if (strip)
    setPage(npage);  // no clip to play: the page still turns
  // The timer starts even when no clip could be played, so a turn takes equally long either way.
  page_timer = kPageTurnSeconds;
}

void StageCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  // The exact comparison with zero works because the timer is clamped to 0 once it runs out. The
  // call that ends it still returns, so input is read again from the next one: at 0.016 s a frame,
  // 0.2 s swallows 13 calls.
  if (page_timer != 0.0f) {
    page_timer -= world().clock().delta_time;
    if (page_timer <= 0.0f) page_timer = 0.0f;
    return;
  }
  if (m->checkInput(INPUT_BUTTON_LEFT)) {
    click();
    old_page = m->selected_page;
    // Clamping keeps the page within 0 to PAGE_MAX - 1, the range that setPage() and the arrows
    // rely on.
    m->selected_page = std::max(m->selected_page - 1, 0);
    changePage(old_page, m->selected_page);
    showArrows();
  }
  if (m->checkInput(INPUT_BUTTON_RIGHT)) {
    click();
    old_page = m->selected_page;
    m->selected_page = std::min(m->selected_page + 1, PAGE_MAX - 1);
    changePage(old_page, m->selected_page);
    showArrows();
  }
  if (m->checkInput(INPUT_BUTTON_BACK)) {
    click();
    m->setChangeState(MainProcessCode::STATE_INTRO, 0);
  }
  // Cells beyond the eight stages are content faults and pick nothing.
  if (int32_t cell = m->checkCellInput(); cell >= 0 && cell < MainProcessCode::kStageCount) {
    click();
    // The stage is stored before the change to play is requested, so the choice is already in
    // place when the state changes.
    m->selected_stage = cell;
    m->setChangeState(MainProcessCode::STATE_PLAY, 0);
  }
}

}  // namespace kaiwa::game
