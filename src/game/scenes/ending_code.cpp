/*
 * Records a cleared stage on entry, then shows two pages and leads on to the next stage. `init`
 * does the bookkeeping while `selected_stage` still names the stage just finished; `process` moves
 * that number on when the last page is left. The screen's handle and `page` are what the page
 * helpers work on, so `enterScene` has to fill the handle before `setStatus` and `showThanks` run.
 */
#include "game/scenes/ending_code.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/drawables.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_codes.h"
#include "game/scenes/two_pages.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

void EndingCode::init() {
  enterScene(objectEndingBase);
  // Reaching the ending clears the stage: the progress event counts stages from 1.
  if (MainProcessCode* m = main()) m->sendAnalytics(m->selected_stage + 1);
  page = 0;
  setStatus();
  showThanks();
  if (SoundCode* s = sound()) s->playSE(SoundCode::SE_CLEAR, false);
  applyMusicRule();
  MainProcessCode* m = main();
  if (!m) return;
  // The clear is marked before the check below, so the stage that completes the set counts at
  // once. An index out of range marks nothing.
  if (m->selected_stage >= 0 && m->selected_stage < MainProcessCode::kStageCount)
    m->data_clear[static_cast<size_t>(m->selected_stage)] = 1;
  if (m->data_send_cpe == 0 &&
      std::all_of(m->data_clear.begin(), m->data_clear.end(), [](int32_t c) { return c == 1; })) {
    world().send("AdBrixRmiOSCode", "send");
    // The flag is set on success alone; after a failure the next ending reached with the full set
    // tries again.
    if (m->sendTapjoyEngagement()) m->data_send_cpe = 1;
  }
  // Saved before any press, so quitting on the first page keeps the clear.
  m->saveData();
  m->showTrap();
}

// Without a valid stage or screen the template's own text and face stay as they are.
void EndingCode::showThanks() {
  MainProcessCode* m = main();
  kaiwa::GameObject* screen = objectEndingBase.get();
  const int32_t stage = m ? m->selected_stage : -1;
  if (!screen || stage < 0 || stage >= MainProcessCode::kStageCount) return;
  const DataCode& data = m->data();
  if (const auto& thanks = data.DATA_THANKS[static_cast<size_t>(stage)])
    setChildText(screen, "anim/base/page1/card/thanks", *thanks);
  kaiwa::GameObject* face = childAt(screen, "anim/base/page1/card/face");
  auto* image = face ? face->getComponent<kaiwa::RawImage>() : nullptr;
  if (!image) return;
  for (int32_t row = 0; row < DataCode::STORY_MAX; ++row) {
    const DataCode::StoryText mes = data.getDataStory_MES(stage, row);
    // Only a text that is present and empty ends the search; a row with no text value is still
    // looked at.
    if (mes && mes->empty()) break;  // the rows in use end here
    if (data.getDataStory_SIDE(stage, row) == 0) {
      image->texture = m->faceTexture(data.getDataStory_FACE(stage, row));
      return;
    }
  }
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
  // A false result means the scene stays, so the stage number is left alone until the final press.
  if (!nextPageOrLeave(*m, objectEndingBase.get(), page)) return;
  // Index 7, the eighth stage, becomes 8 and wraps to 0.
  m->selected_stage += 1;
  if (m->selected_stage >= MainProcessCode::kStageCount || m->selected_stage < 0)
    m->selected_stage = 0;
  m->setChangeState(MainProcessCode::STATE_PLAY, 0);
}

}  // namespace kaiwa::game
