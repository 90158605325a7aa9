// The play scene's life cycle, its per-tick step, the questions and their outcome.

#include "game/scenes/play_code.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"
#include "game/data/candidates.h"
#include "game/input/input_codes.h"

namespace kaiwa::game {

void PlayCode::init() {
  enterScene(objectPlayBase);
  miss_count = 0;
  gameover = false;
  mode = 0;
  content_max = 0;
  content_height = CONTENT_DEFAULT_HEIGHT;
  content_pos_y = 0.0f;
  content_scroll = false;
  content_scroll_speed = 0.0f;
  content_step = 0;
  content_stop.fill(false);
  content_stop_str.fill("");
  wrong_candidates_.clear();
  setStatus();
  setMode(0);
  applyMusicRule();
  if (MainProcessCode* m = main()) m->showPlayWait();
}

void PlayCode::destroy() {
  destroyClone(objectPlayBase);
  for (auto* slots : {&contentObjectFace, &contentObjectMes}) {
    for (auto& h : *slots) {
      if (kaiwa::GameObject* o = h.get()) world().destroy(*o);
      h.reset();
    }
  }
}

void PlayCode::process() {
  MainProcessCode* m = main();
  if (!m) return;
  if (content_scroll) {
    updateContentPosY();
    return;
  }
  if (m->checkInput(INPUT_BUTTON_CONFIG)) {
    click();
    m->showConfig();
  }
  if (mode == 1) {
    if (m->checkInput(INPUT_BUTTON_ANSWER)) {
      click();
      m->showAnswerSelect();
    } else if (m->checkInput(INPUT_BUTTON_HINT)) {
      click();
      const DataCode& data = m->data();
      if (data.REVIEW_TO_HINT != 0 && m->data_is_review == 0 &&
          m->data_hint_look_count >= data.REVIEW_TO_HINT_COUNT)
        m->showReviewCheck();
      else
        m->showHintCheck();
    }
    return;
  }
  if (mode == 0 && m->checkInput(INPUT_BUTTON_NEXT)) {
    if (scrolledBack()) {
      click();
      scrollBack();
      return;
    }
    if (content_step >= content_max - 1) {
      click();
      m->setChangeState(MainProcessCode::STATE_ENDING, 0);
      return;
    }
    click();
    step();
    const int32_t q = content_step + 1;
    if (q < content_max - 1 && content_stop[static_cast<size_t>(q)]) openQuestion(q);
    if (m->interstitial_count_from_tapjoy == 0) {
      m->createTapjoyPlacement();
      m->loadTapjoyPlacementRequestConnect();
    }
    m->showTapjoyPlacementRequestConnect();
  }
}

void PlayCode::step() {
  content_step += 1;
  setContentHeight(STEP_LENGTH);
  setContentShow(content_step);
  setContentPosY(STEP_LENGTH);
}

void PlayCode::openQuestion(int32_t q) {
  MainProcessCode* m = main();
  std::vector<std::string> pieces = splitCandidates(content_stop_str[static_cast<size_t>(q)]);
  // Rows the answer state cannot hold were logged when the timeline was built.
  if (pieces.size() < static_cast<size_t>(kMinCandidates)) return;
  if (pieces.size() > static_cast<size_t>(kMaxCandidates)) pieces.resize(kMaxCandidates);
  const int32_t len = static_cast<int32_t>(pieces.size());
  m->answer_strs_len = len;
  for (size_t i = 0; i < m->answer_strs.size(); ++i)
    m->answer_strs[i] = i < pieces.size() ? pieces[i] : std::string();
  m->selected_answer_str.clear();
  m->success_answer_str = pieces[0];
  wrong_candidates_.clear();
  for (size_t i = 1; i < pieces.size(); ++i)
    if (pieces[i] != pieces[0]) wrong_candidates_.push_back(pieces[i]);
  for (int32_t swap = 0; swap < kShuffleSwaps; ++swap) {
    const auto e = static_cast<size_t>(world().randomRange(0, len - 1));
    const auto f = static_cast<size_t>(world().randomRange(0, len - 1));
    std::swap(m->answer_strs[e], m->answer_strs[f]);
  }
  setMode(1);
}

std::string PlayCode::hintText(int32_t hint_count) const {
  if (mode != 1 || wrong_candidates_.empty()) return {};
  const auto n = static_cast<int32_t>(wrong_candidates_.size());
  const int32_t pick = ((hint_count % n) + n) % n;
  return eliminationHint(wrong_candidates_[static_cast<size_t>(pick)]);
}

void PlayCode::missCount() {
  ++miss_count;
  if (miss_count > 2) gameover = true;
}

void PlayCode::successTo() {
  step();
  setMode(0);
}

void PlayCode::gameoverTo() {
  if (MainProcessCode* m = main()) m->setChangeState(MainProcessCode::STATE_GAMEOVER, 0);
}

}  // namespace kaiwa::game
