// The hint flow's panels and the play wait panel. All of them open and close generically (the
// timed waits start empty with their OK hidden; the dispatcher fills them); only the hint
// itself keeps counters.

#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

void MainProcessCode::showReviewCheck() {
  openOverlay(Overlay::ReviewCheck);
}
void MainProcessCode::hideReviewCheck() {
  closeOverlay(Overlay::ReviewCheck);
}
void MainProcessCode::showHintCheck() {
  openOverlay(Overlay::HintCheck);
}
void MainProcessCode::hideHintCheck() {
  closeOverlay(Overlay::HintCheck);
}
void MainProcessCode::showPlayWait() {
  openOverlay(Overlay::PlayWait);
}
void MainProcessCode::hidePlayWait() {
  closeOverlay(Overlay::PlayWait);
}
void MainProcessCode::showHintWait0() {
  openOverlay(Overlay::HintWait0);
}
void MainProcessCode::hideHintWait0() {
  closeOverlay(Overlay::HintWait0);
}
void MainProcessCode::showHintWait1() {
  openOverlay(Overlay::HintWait1);
}
void MainProcessCode::hideHintWait1() {
  closeOverlay(Overlay::HintWait1);
}
void MainProcessCode::showHintWait2() {
  openOverlay(Overlay::HintWait2);
}
void MainProcessCode::hideHintWait2() {
  closeOverlay(Overlay::HintWait2);
}
void MainProcessCode::showHintWait3() {
  openOverlay(Overlay::HintWait3);
}
void MainProcessCode::hideHintWait3() {
  closeOverlay(Overlay::HintWait3);
}

void MainProcessCode::showHint() {
  if (selected_stage >= 0 && selected_stage < kStageCount) {
    int32_t& count = data_hint_count[static_cast<size_t>(selected_stage)];
    count += 1;
    if (count >= 3) count = 0;
  }
  data_hint_look_count += 1;
  saveData();
  // The hint names one wrong candidate of the open question; the stage's counter picks it.
  const int32_t count = selected_stage >= 0 && selected_stage < kStageCount
                            ? data_hint_count[static_cast<size_t>(selected_stage)]
                            : 0;
  setChildText(objectHintBase.get(), "anim/base/hint_text", question().takeHint(count));
  openOverlay(Overlay::Hint);
}

void MainProcessCode::hideHint() {
  closeOverlay(Overlay::Hint);
}

}  // namespace kaiwa::game
