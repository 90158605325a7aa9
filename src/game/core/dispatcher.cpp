// The late tick: the one place that drives the game each frame. It does exactly one thing per
// tick, in this priority: a pending scene change, the dispatcher pause, the centre popup, the
// topmost open overlay (by the priority column of overlay_table.cpp), or the running scene.
// Only the scene tick clears the input codes, so a code no overlay consumed waits for a later
// check.

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/drawables.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/core/scene_controller.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

namespace {

constexpr float kResultPanelDelay = 1.0f;
constexpr std::string_view kShareImage = "share_image.png";

}  // namespace

void MainProcessCode::lateTick() {
  if (!startup_problems_.empty()) return;  // stopping: nothing of the game may run
  if (world().takeOutOfMemory()) {
    answerOutOfMemory();
    return;
  }
  if (updateChangeState()) {
    world().markMoving();  // the fade's countdown
    return;
  }
  if (wait_timer != 0.0f) {
    world().markMoving();
    wait_timer -= world().clock().delta_time;
    if (!(wait_timer > 0.0f)) wait_timer = 0.0f;
    return;
  }
  if (trap_center_flag) {
    serveTrapCenter();
    return;
  }
  for (const OverlayRow* row : overlaysByPriority()) {
    if (overlay(row->id).open) {
      serveOverlay(*row);
      return;
    }
  }
  reloadInterstitial();
  mainStateStep();
  if (InputCode* input = inputCode.get()) input->clearInput();
}

void MainProcessCode::serveOverlay(const OverlayRow& row) {
  OverlayState& state = overlay(row.id);
  switch (row.kind) {
    case OverlayKind::Plain:
      break;
    case OverlayKind::TimedWait:
      if (!timedWaitReady(row, state)) return;
      break;
    case OverlayKind::Result:
      if (!resultReady(state)) return;
      break;
  }
  (this->*row.serve)();
}

// A waiting panel's bar fills at its rate per second; its OK counts only once the timer is
// exactly 1.0, the value it is clamped to in the tick it fills up, which ends there.
bool MainProcessCode::timedWaitReady(const OverlayRow& row, OverlayState& state) {
  if (state.timer == 1.0f) return true;
  world().markMoving();  // the bar fills
  kaiwa::GameObject* panel = state.object.get();
  state.timer += world().clock().delta_time * row.rate;
  if (state.timer >= 1.0f) {
    state.timer = 1.0f;
    setChildText(panel, "anim/base/text", state.text_complete);
    setChildActive(panel, "anim/base/INPUT_BUTTON_OK", true);
    if (row.trap_when_full) showTrap();
  }
  if (auto* bar = componentAt<kaiwa::UIImage>(panel, "anim/base/Canvas/Image"))
    bar->fill_amount = state.timer;
  return false;
}

// A result panel shows its OK button, and opens its popup, one second after it opened.
bool MainProcessCode::resultReady(OverlayState& state) {
  if (state.step != 0) return true;
  world().markMoving();  // counting to the OK button
  state.timer += world().clock().delta_time;
  if (state.timer < kResultPanelDelay) return false;
  state.timer = 0.0f;
  state.step = 1;
  showTrap();
  setChildActive(state.object.get(), "anim/base/INPUT_BUTTON_OK", true);
  return false;
}

void MainProcessCode::mainStateStep() {
  if (main_state == STATE_NULL) {
    if (SoundCode* s = soundCode.get()) {
      s->setBGMVolume(data_volume);
      s->setSEVolume(data_volume);
    }
    suspend_resume_key = kSuspendResumeReady;
    if (SceneController* loading = sceneFor(STATE_RESOURCE)) loading->init();
    return;
  }
  if (SceneController* scene = sceneFor(main_state)) scene->process();
}

void MainProcessCode::serveTrapCenter() {
  if (!checkInput(INPUT_BUTTON_AD_CLOSE)) return;
  playClickSound();
  trap_center_flag = false;
  setActive(objectTrapCenterBase.get(), false);
  hideTrap();
  if (data().RECTANGLE_FROM_ADGEN == 0) {
    world().send("AdMobSmartBannerCode", "hide", 0);
    world().send("AdMobSmartBannerCode", "destroy", 0);
    world().send("AdMobSmartBannerCode", "init", 0);
  } else {
    adgRectangleCode.hide(0);
    adgRectangleCode.destroy(0);
    adgRectangleCode.init(0);
  }
}

void MainProcessCode::applyVolume(float volume) {
  data_volume = volume;
  if (SoundCode* s = soundCode.get()) {
    s->setBGMVolume(data_volume);
    s->setSEVolume(data_volume);
  }
  saveData();
}

void MainProcessCode::serveConfig() {
  // Muting comes before the click, so switching the sound off clicks silently.
  if (checkInput(INPUT_BUTTON_SOUND_ON)) {
    applyVolume(0.0f);
    playClickSound();
    updateConfig();
  }
  if (checkInput(INPUT_BUTTON_SOUND_OFF)) {
    applyVolume(1.0f);
    playClickSound();
    updateConfig();
  }
  if (checkInput(INPUT_BUTTON_REVIEW)) {
    playClickSound();
    reviewCall();
  }
  if (checkInput(INPUT_BUTTON_SHARE)) {
    playClickSound();
    shareCall(data().SOCIAL_MESSAGE.value_or(""), std::string(kShareImage));
  }
  if (checkInput(INPUT_BUTTON_STAGE)) {
    playClickSound();
    hideConfig();
    setChangeState(STATE_STAGE, 0);
  }
  if (checkInput(INPUT_BUTTON_CLOSE)) {
    playClickSound();
    hideConfig();
  }
}

void MainProcessCode::serveReviewCheck() {
  if (checkInput(INPUT_BUTTON_CLOSE)) {
    playClickSound();
    hideReviewCheck();
  }
  if (checkInput(INPUT_BUTTON_OK)) {
    playClickSound();
    hideReviewCheck();
    reviewCall();
    showHint();
  }
}

void MainProcessCode::serveHintCheck() {
  if (checkInput(INPUT_BUTTON_CLOSE)) {
    playClickSound();
    hideHintCheck();
  }
  if (checkInput(INPUT_BUTTON_OK)) {
    playClickSound();
    hideHintCheck();
    showHintWait0();
  }
}

// The timed waits and the result panels reach their checks only once ready (serveOverlay).
void MainProcessCode::servePlayWait() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hidePlayWait();
}

void MainProcessCode::serveHintWait0() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideHintWait0();
  showHintWait1();
}

void MainProcessCode::serveHintWait1() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideHintWait1();
  showHintWait2();
}

void MainProcessCode::serveHintWait2() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideHintWait2();
  showHintWait3();
}

void MainProcessCode::serveHintWait3() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideHintWait3();
  showHint();
}

void MainProcessCode::serveHint() {
  if (!checkInput(INPUT_BUTTON_CLOSE)) return;
  playClickSound();
  hideHint();
}

void MainProcessCode::serveAnswerSelect() {
  // The panel has four cells; any other cell number is no choice and is ignored.
  if (question().choose(checkCellInput())) {
    playClickSound();
    hideAnswerSelect();
    showAnswerCheck();
  }
  if (checkInput(INPUT_BUTTON_CLOSE)) {
    playClickSound();
    hideAnswerSelect();
  }
}

void MainProcessCode::serveAnswerCheck() {
  if (checkInput(INPUT_BUTTON_BACK)) {
    playClickSound();
    hideAnswerCheck();
    showAnswerSelect();
  }
  if (checkInput(INPUT_BUTTON_OK)) {
    playClickSound();
    hideAnswerCheck();
    if (question().judge())
      showSuccess();
    else
      showMiss();
  }
}

void MainProcessCode::serveSuccess() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideSuccess();
  showNext();
}

void MainProcessCode::serveMiss() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  question().miss();
  hideMiss();
  showNext();
}

void MainProcessCode::serveNext() {
  if (!checkInput(INPUT_BUTTON_CLOSE)) return;
  playClickSound();
  hideNext();
  if (SceneController* owner = questionOwner()) owner->answered(owner->question()->outcome());
}

void MainProcessCode::serveNetwork() {
  if (checkInput(INPUT_BUTTON_NETWORK_CLOSE)) world().quit();
}

}  // namespace kaiwa::game
