// The answer flow's five panels: answer select, answer check, success, miss and next. Each show
// sets its flag, prepares and activates its panel and (but for success and miss, whose popup
// comes with their second step) opens a trap popup; each hide undoes that.

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/scenes/play_code.h"

namespace kaiwa::game {

namespace {

struct CellLayout {
  int32_t count;
  float y;
};
constexpr CellLayout kCellLayouts[] = {{2, -0.5f}, {3, -0.3f}, {4, 0.0f}};

}  // namespace

void MainProcessCode::hideOverlay(bool& flag, const kaiwa::Handle<kaiwa::GameObject>& panel) {
  flag = false;
  setActive(panel.get(), false);
  hideTrap();
}

void MainProcessCode::showPlainOverlay(bool& flag, const kaiwa::Handle<kaiwa::GameObject>& panel) {
  flag = true;
  setActive(panel.get(), true);
  showTrap();
}

void MainProcessCode::showAnswerSelect() {
  answer_select_flag = true;
  kaiwa::GameObject* panel = objectAnswerSelectBase.get();
  for (size_t i = 0; i < answer_strs.size(); ++i)
    setChildText(panel, "anim/base/cells/text" + std::to_string(i), answer_strs[i]);
  // An unknown count keeps the previous question's layout.
  for (const CellLayout& layout : kCellLayouts) {
    if (layout.count != answer_strs_len) continue;
    setChildLocalY(panel, "anim/base/cells", layout.y);
    for (int32_t i = 0; i < kAnswerSlots; ++i)
      setChildActive(panel, "anim/base/cells/INPUT_BUTTON_CELL_" + std::to_string(i),
                     i < layout.count);
  }
  setActive(panel, true);
  showTrap();
}

void MainProcessCode::hideAnswerSelect() {
  hideOverlay(answer_select_flag, objectAnswerSelectBase);
}

void MainProcessCode::showAnswerCheck() {
  answer_check_flag = true;
  setChildText(objectAnswerCheckBase.get(), "anim/base/answer_text", selected_answer_str);
  setActive(objectAnswerCheckBase.get(), true);
  showTrap();
}

void MainProcessCode::hideAnswerCheck() {
  hideOverlay(answer_check_flag, objectAnswerCheckBase);
}

void MainProcessCode::showSuccess() {
  success_flag = true;
  success_timer = 0.0f;
  success_step = 0;
  setActive(objectSuccessBase.get(), true);
  setChildActive(objectSuccessBase.get(), "anim/base/INPUT_BUTTON_OK", false);
}

void MainProcessCode::hideSuccess() {
  hideOverlay(success_flag, objectSuccessBase);
}

void MainProcessCode::showMiss() {
  miss_flag = true;
  miss_timer = 0.0f;
  miss_step = 0;
  setActive(objectMissBase.get(), true);
  setChildActive(objectMissBase.get(), "anim/base/INPUT_BUTTON_OK", false);
}

void MainProcessCode::hideMiss() {
  hideOverlay(miss_flag, objectMissBase);
}

void MainProcessCode::showNext() {
  next_flag = true;
  kaiwa::GameObject* panel = objectNextBase.get();
  setActive(panel, true);
  if (success_answer_str == selected_answer_str) {
    setChildActive(panel, "anim/base/text_success", true);
    setChildActive(panel, "anim/base/text_miss", false);
    setChildActive(panel, "anim/base/text_miss_gameover", false);
    setChildActive(panel, "anim/base/miss_set", false);
  } else {
    const PlayCode* play = playCode.get();
    int32_t misses = play ? play->miss_count : 0;
    bool gameover = play && play->gameover;
    setChildActive(panel, "anim/base/text_success", false);
    setChildActive(panel, "anim/base/text_miss", !gameover);
    setChildActive(panel, "anim/base/text_miss_gameover", gameover);
    setChildActive(panel, "anim/base/miss_set", true);
    world().log().write("###:" + std::to_string(misses));
    world().log().write(std::string("###:") + (gameover ? "True" : "False"));
    for (int32_t i = 0; i < 3; ++i)
      setChildActive(panel, "anim/base/miss_set/mark" + std::to_string(i) + "/miss_face_on",
                     i < misses);
  }
  showTrap();
}

void MainProcessCode::hideNext() {
  hideOverlay(next_flag, objectNextBase);
}

}  // namespace kaiwa::game
