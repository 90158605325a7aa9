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
// Opacity of a candidate a hint ruled out.
constexpr float kRuledOutAlpha = 0.4f;

}  // namespace

void MainProcessCode::showAnswerSelect() {
  kaiwa::GameObject* panel = objectAnswerSelectBase.get();
  for (size_t i = 0; i < answer_strs.size(); ++i)
    setChildText(panel, "anim/base/cells/text" + std::to_string(i), answer_strs[i]);
  // A candidate a hint ruled out is greyed; it can still be picked.
  const PlayCode* play = controller<PlayCode>();
  const std::string none;
  const std::string& ruled_out = play ? play->eliminatedCandidate() : none;
  for (size_t i = 0; i < answer_strs.size(); ++i) {
    const float alpha = !ruled_out.empty() && answer_strs[i] == ruled_out ? kRuledOutAlpha : 1.0f;
    const std::string n = std::to_string(i);
    for (const std::string& path : {"anim/base/cells/text" + n, "anim/base/cells/INPUT_BUTTON_CELL_" + n})
      if (kaiwa::GameObject* o = childAt(panel, path)) o->setAlpha(alpha);
  }
  // An unknown count keeps the previous question's layout.
  for (const CellLayout& layout : kCellLayouts) {
    if (layout.count != answer_strs_len) continue;
    if (kaiwa::GameObject* cells = childAt(panel, "anim/base/cells")) {
      kaiwa::Vec2 p = cells->localPosition();
      cells->setLocalPosition({p.x, layout.y});
    }
    for (int32_t i = 0; i < kAnswerSlots; ++i)
      setChildActive(panel, "anim/base/cells/INPUT_BUTTON_CELL_" + std::to_string(i),
                     i < layout.count);
  }
  openOverlay(Overlay::AnswerSelect);
}

void MainProcessCode::hideAnswerSelect() {
  closeOverlay(Overlay::AnswerSelect);
}

void MainProcessCode::showAnswerCheck() {
  setChildText(objectAnswerCheckBase.get(), "anim/base/answer_text", selected_answer_str);
  openOverlay(Overlay::AnswerCheck);
}

void MainProcessCode::hideAnswerCheck() {
  closeOverlay(Overlay::AnswerCheck);
}
void MainProcessCode::showSuccess() {
  openOverlay(Overlay::Success);
}
void MainProcessCode::hideSuccess() {
  closeOverlay(Overlay::Success);
}
void MainProcessCode::showMiss() {
  openOverlay(Overlay::Miss);
}
void MainProcessCode::hideMiss() {
  closeOverlay(Overlay::Miss);
}

void MainProcessCode::showNext() {
  kaiwa::GameObject* panel = objectNextBase.get();
  if (success_answer_str == selected_answer_str) {
    setChildActive(panel, "anim/base/text_success", true);
    setChildActive(panel, "anim/base/text_miss", false);
    setChildActive(panel, "anim/base/text_miss_gameover", false);
    setChildActive(panel, "anim/base/miss_set", false);
  } else {
    const PlayCode* play = controller<PlayCode>();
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
  openOverlay(Overlay::Next);
}

void MainProcessCode::hideNext() {
  closeOverlay(Overlay::Next);
}

}  // namespace kaiwa::game
