// The answer flow's five panels: answer select, answer check, success, miss and next. Each show
// sets its flag, prepares and activates its panel and (but for success and miss, whose popup
// comes with their second step) opens a trap popup; each hide undoes that. What they show comes
// from the question record: the candidates, the choice, the judgement and the misses.

#include <string>

#include "engine/anim/animation_player.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/core/question.h"
#include "game/core/scene_controller.h"
#include "game/sound/sound_code.h"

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
  const Question& q = question();
  for (size_t i = 0; i < q.answer_strs().size(); ++i)
    setChildText(panel, "anim/base/cells/text" + std::to_string(i), q.answer_strs()[i]);
  // A candidate a hint ruled out is greyed; it can still be picked.
  for (size_t i = 0; i < q.answer_strs().size(); ++i) {
    const bool greyed = !q.ruledOut().empty() && q.answer_strs()[i] == q.ruledOut();
    const std::string n = std::to_string(i);
    for (const std::string& path :
         {"anim/base/cells/text" + n, "anim/base/cells/INPUT_BUTTON_CELL_" + n})
      if (kaiwa::GameObject* o = childAt(panel, path)) o->setAlpha(greyed ? kRuledOutAlpha : 1.0f);
  }
  // An unknown count keeps the previous question's layout.
  for (const CellLayout& layout : kCellLayouts) {
    if (layout.count != q.answer_strs_len()) continue;
    if (kaiwa::GameObject* cells = childAt(panel, "anim/base/cells")) {
      kaiwa::Vec2 p = cells->localPosition();
      cells->setLocalPosition({p.x, layout.y});
    }
    for (int32_t i = 0; i < kAnswerSlots; ++i)
      setChildActive(panel, "anim/base/cells/INPUT_BUTTON_CELL_" + std::to_string(i),
                     i < layout.count);
  }
  if (SceneController* owner = questionOwner()) owner->replyPanelShown(true);
  openOverlay(Overlay::AnswerSelect);
}

void MainProcessCode::hideAnswerSelect() {
  closeOverlay(Overlay::AnswerSelect);
  if (SceneController* owner = questionOwner()) owner->replyPanelShown(false);
}

void MainProcessCode::showAnswerCheck() {
  setChildText(objectAnswerCheckBase.get(), "anim/base/answer_text",
               question().selected_answer_str());
  openOverlay(Overlay::AnswerCheck);
}

void MainProcessCode::hideAnswerCheck() {
  closeOverlay(Overlay::AnswerCheck);
}
void MainProcessCode::showSuccess() {
  openOverlay(Overlay::Success);
  stampVerdict(objectSuccessBase.get(), SoundCode::SE_RIGHT);
}
void MainProcessCode::hideSuccess() {
  closeOverlay(Overlay::Success);
}
void MainProcessCode::showMiss() {
  openOverlay(Overlay::Miss);
  stampVerdict(objectMissBase.get(), SoundCode::SE_WRONG);
}

// The verdict lands as a stamp with its sound: a chime for a right answer, a buzz for a miss.
void MainProcessCode::stampVerdict(kaiwa::GameObject* panel, int32_t sound) {
  kaiwa::GameObject* stamp = childAt(panel, "anim/base/stamp");
  if (auto* anim = stamp ? stamp->getComponent<kaiwa::AnimationPlayer>() : nullptr)
    setAnimation(anim, "stamp");
  if (SoundCode* s = soundCode.get()) s->playSE(sound, false);
}
void MainProcessCode::hideMiss() {
  closeOverlay(Overlay::Miss);
}

void MainProcessCode::showNext() {
  kaiwa::GameObject* panel = objectNextBase.get();
  const Question& q = question();
  if (q.judge()) {
    setChildActive(panel, "anim/base/text_success", true);
    setChildActive(panel, "anim/base/text_miss", false);
    setChildActive(panel, "anim/base/text_miss_gameover", false);
    setChildActive(panel, "anim/base/miss_set", false);
  } else {
    const int32_t misses = q.miss_count();
    const bool gameover = q.gameover();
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
