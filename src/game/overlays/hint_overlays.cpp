// The hint flow's panels and the play wait panel. The three timed waiting panels start empty
// with their OK hidden; the dispatcher fills them and shows OK once full.

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void MainProcessCode::showTimedWait(bool& flag, float& timer,
                                    const kaiwa::Handle<kaiwa::GameObject>& panel,
                                    const std::string& text) {
  flag = true;
  timer = 0.0f;
  setChildText(panel.get(), "anim/base/text", text);
  setChildActive(panel.get(), "anim/base/INPUT_BUTTON_OK", false);
  setChildFill(panel.get(), "anim/base/Canvas/Image", timer);
  setActive(panel.get(), true);
  showTrap();
}

void MainProcessCode::showReviewCheck() {
  showPlainOverlay(review_check_flag, objectReviewCheckBase);
}
void MainProcessCode::hideReviewCheck() {
  hideOverlay(review_check_flag, objectReviewCheckBase);
}
void MainProcessCode::showHintCheck() {
  showPlainOverlay(hint_check_flag, objectHintCheckBase);
}
void MainProcessCode::hideHintCheck() {
  hideOverlay(hint_check_flag, objectHintCheckBase);
}

void MainProcessCode::showPlayWait() {
  showTimedWait(play_wait_flag, play_wait_timer, objectPlayWaitBase, textPlayWait);
}
void MainProcessCode::hidePlayWait() {
  hideOverlay(play_wait_flag, objectPlayWaitBase);
}

void MainProcessCode::showHintWait0() {
  showTimedWait(hint_wait0_flag, hint_wait0_timer, objectHintWait0Base, textHintWait0);
}
void MainProcessCode::hideHintWait0() {
  hideOverlay(hint_wait0_flag, objectHintWait0Base);
}
void MainProcessCode::showHintWait1() {
  showPlainOverlay(hint_wait1_flag, objectHintWait1Base);
}
void MainProcessCode::hideHintWait1() {
  hideOverlay(hint_wait1_flag, objectHintWait1Base);
}

void MainProcessCode::showHintWait2() {
  showTimedWait(hint_wait2_flag, hint_wait2_timer, objectHintWait2Base, textHintWait2);
}
void MainProcessCode::hideHintWait2() {
  hideOverlay(hint_wait2_flag, objectHintWait2Base);
}
void MainProcessCode::showHintWait3() {
  showPlainOverlay(hint_wait3_flag, objectHintWait3Base);
}
void MainProcessCode::hideHintWait3() {
  hideOverlay(hint_wait3_flag, objectHintWait3Base);
}

void MainProcessCode::showHint() {
  if (selected_stage >= 0 && selected_stage < kStageCount) {
    int32_t& count = data_hint_count[static_cast<size_t>(selected_stage)];
    count += 1;
    if (count >= 3) count = 0;
  }
  data_hint_look_count += 1;
  saveData();
  showPlainOverlay(hint_flag, objectHintBase);
}

void MainProcessCode::hideHint() {
  hideOverlay(hint_flag, objectHintBase);
}

}  // namespace kaiwa::game
