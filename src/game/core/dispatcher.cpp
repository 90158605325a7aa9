// The late tick: the one place that drives the game each frame. It does exactly one thing per
// tick, in this priority: a pending scene change, the dispatcher pause, the centre popup, the
// topmost open overlay (the table below), or the running scene. Only the scene tick clears
// the input codes, so a code no overlay consumed waits for a later check.

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

namespace {

constexpr float kPlayWaitRate = 0.2222f;
constexpr float kHintWaitRate = 0.333f;
constexpr float kResultPanelDelay = 1.0f;
constexpr std::string_view kShareImage = "share_image.png";

enum class TrapAtCompletion { No, Yes };

// A waiting panel whose bar fills at `rate` per second; its OK counts only once the timer is
// exactly 1.0, the value it is clamped to in the tick it fills up.
template <class OnOk>
void timedWaitingPanel(MainProcessCode& m, kaiwa::GameObject* panel, float& timer, float rate,
                       const std::string& complete_text, TrapAtCompletion trap, OnOk on_ok) {
  if (timer != 1.0f) {
    timer += m.world().clock().delta_time * rate;
    if (timer >= 1.0f) {
      timer = 1.0f;
      setChildText(panel, "anim/base/text", complete_text);
      setChildActive(panel, "anim/base/INPUT_BUTTON_OK", true);
      if (trap == TrapAtCompletion::Yes) m.showTrap();
    }
    setChildFill(panel, "anim/base/Canvas/Image", timer);
    return;
  }
  if (m.checkInput(INPUT_BUTTON_OK)) on_ok();
}

// A result panel that shows its OK button (and a trap popup) one second after it opened.
template <class OnOk>
void twoStepResultPanel(MainProcessCode& m, kaiwa::GameObject* panel, float& timer, int32_t& step,
                        OnOk on_ok) {
  if (step == 0) {
    timer += m.world().clock().delta_time;
    if (timer < kResultPanelDelay) return;
    timer = 0.0f;
    step = 1;
    m.showTrap();
    setChildActive(panel, "anim/base/INPUT_BUTTON_OK", true);
    return;
  }
  if (m.checkInput(INPUT_BUTTON_OK)) on_ok();
}

}  // namespace

const std::array<MainProcessCode::OverlayRow, 15>& MainProcessCode::overlayTable() {
  static constexpr std::array<OverlayRow, 15> kTable{{
      {"config_flag", &MainProcessCode::config_flag, &MainProcessCode::serveConfig},
      {"review_check_flag", &MainProcessCode::review_check_flag,
       &MainProcessCode::serveReviewCheck},
      {"hint_check_flag", &MainProcessCode::hint_check_flag, &MainProcessCode::serveHintCheck},
      {"play_wait_flag", &MainProcessCode::play_wait_flag, &MainProcessCode::servePlayWait},
      {"hint_wait0_flag", &MainProcessCode::hint_wait0_flag, &MainProcessCode::serveHintWait0},
      {"hint_wait1_flag", &MainProcessCode::hint_wait1_flag, &MainProcessCode::serveHintWait1},
      {"hint_wait2_flag", &MainProcessCode::hint_wait2_flag, &MainProcessCode::serveHintWait2},
      {"hint_wait3_flag", &MainProcessCode::hint_wait3_flag, &MainProcessCode::serveHintWait3},
      {"hint_flag", &MainProcessCode::hint_flag, &MainProcessCode::serveHint},
      {"answer_select_flag", &MainProcessCode::answer_select_flag,
       &MainProcessCode::serveAnswerSelect},
      {"answer_check_flag", &MainProcessCode::answer_check_flag,
       &MainProcessCode::serveAnswerCheck},
      {"success_flag", &MainProcessCode::success_flag, &MainProcessCode::serveSuccess},
      {"miss_flag", &MainProcessCode::miss_flag, &MainProcessCode::serveMiss},
      {"next_flag", &MainProcessCode::next_flag, &MainProcessCode::serveNext},
      {"network_flag", &MainProcessCode::network_flag, &MainProcessCode::serveNetwork},
  }};
  return kTable;
}

void MainProcessCode::lateTick() {
  if (updateChangeState()) return;
  if (wait_timer != 0.0f) {
    wait_timer -= world().clock().delta_time;
    if (!(wait_timer > 0.0f)) wait_timer = 0.0f;
    return;
  }
  if (trap_center_flag) {
    serveTrapCenter();
    return;
  }
  for (const OverlayRow& row : overlayTable()) {
    if (this->*row.flag) {
      (this->*row.serve)();
      return;
    }
  }
  reloadInterstitial();
  mainStateStep();
  if (InputCode* input = inputCode.get()) input->clearInput();
}

void MainProcessCode::mainStateStep() {
  if (main_state == STATE_NULL) {
    if (SoundCode* s = soundCode.get()) {
      s->setBGMVolume(data_volume);
      s->setSEVolume(data_volume);
    }
    suspend_resume_key = kSuspendResumeReady;
    if (ResourceCode* r = resourceCode.get()) r->init();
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

void MainProcessCode::servePlayWait() {
  timedWaitingPanel(*this, objectPlayWaitBase.get(), play_wait_timer, kPlayWaitRate,
                    textPlayWaitComplete, TrapAtCompletion::Yes, [this] {
                      playClickSound();
                      hidePlayWait();
                    });
}

void MainProcessCode::serveHintWait0() {
  timedWaitingPanel(*this, objectHintWait0Base.get(), hint_wait0_timer, kHintWaitRate,
                    textHintWait0Complete, TrapAtCompletion::No, [this] {
                      playClickSound();
                      hideHintWait0();
                      showHintWait1();
                    });
}

void MainProcessCode::serveHintWait1() {
  if (!checkInput(INPUT_BUTTON_OK)) return;
  playClickSound();
  hideHintWait1();
  showHintWait2();
}

void MainProcessCode::serveHintWait2() {
  timedWaitingPanel(*this, objectHintWait2Base.get(), hint_wait2_timer, kHintWaitRate,
                    textHintWait2Complete, TrapAtCompletion::No, [this] {
                      playClickSound();
                      hideHintWait2();
                      showHintWait3();
                    });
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
  // The panel has four cells; any other cell number cannot index the answers and is ignored.
  int32_t cell = checkCellInput();
  if (cell >= 0 && cell < kAnswerSlots) {
    playClickSound();
    selected_answer_str = answer_strs[static_cast<size_t>(cell)];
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
    if (success_answer_str == selected_answer_str)
      showSuccess();
    else
      showMiss();
  }
}

void MainProcessCode::serveSuccess() {
  twoStepResultPanel(*this, objectSuccessBase.get(), success_timer, success_step, [this] {
    playClickSound();
    hideSuccess();
    showNext();
  });
}

void MainProcessCode::serveMiss() {
  twoStepResultPanel(*this, objectMissBase.get(), miss_timer, miss_step, [this] {
    playClickSound();
    if (PlayCode* play = playCode.get()) play->missCount();
    hideMiss();
    showNext();
  });
}

void MainProcessCode::serveNext() {
  if (!checkInput(INPUT_BUTTON_CLOSE)) return;
  playClickSound();
  hideNext();
  PlayCode* play = playCode.get();
  if (success_answer_str == selected_answer_str) {
    if (play) play->successTo();
  } else if (play && play->gameover) {
    play->gameoverTo();
  }
}

void MainProcessCode::serveNetwork() {
  if (checkInput(INPUT_BUTTON_NETWORK_CLOSE)) world().quit();
}

}  // namespace kaiwa::game
