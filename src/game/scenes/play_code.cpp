// The play scene's life cycle, its per-tick step, the questions and their outcome.

#include "game/scenes/play_code.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/drawables.h"
#include "game/core/child_paths.h"
#include "game/core/main_process_code.h"
#include "game/data/candidates.h"
#include "game/input/input_codes.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game {

// The order matters: the counters and the question record are cleared first, because `setStatus`
// adds to `content_height` and `content_pos_y` and `showMisses` reads the miss count. `arrival_`
// is replaced before `setStatus` too, which hands it the typing bubble; replacing it later would
// lose that bubble.
void PlayCode::init() {
  enterScene(objectPlayBase);
  question_.reset();
  mode = 0;
  content_max = 0;
  content_height = CONTENT_DEFAULT_HEIGHT;
  content_pos_y = 0.0f;
  content_scroll = false;
  content_scroll_speed = 0.0f;
  content_step = 0;
  content_stop.fill(false);
  content_stop_str.fill("");
  arrival_ = ChatArrival{};
  setStatus();
  showMisses();
  setMode(0);
  applyMusicRule();
  if (MainProcessCode* m = main()) m->showPlayWait();
}

void PlayCode::destroy() {
  destroyClone(objectPlayBase);
  arrival_ = ChatArrival{};
  if (kaiwa::GameObject* o = typingBubble_.get()) world().destroy(*o);
  typingBubble_.reset();
  // The handles are reset along with the objects, so that the next `setStatus` finds empty slots
  // and builds fresh entries.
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
  // Comes before the scroll check, so a message goes on arriving while the timeline is still
  // moving.
  playArrivalSound(arrival_.tick(world().clock().delta_time));
  // Presses are not read until the scroll has ended, which keeps a second step from starting in
  // the middle of one.
  if (content_scroll) {
    updateContentPosY();
    return;
  }
  // A press while the other side types brings the message at once; next is spent on that,
  // the answer and hint buttons go on to their panels with the message in place.
  if (arrival_.typing()) {
    if (mode == 0 && m->checkInput(INPUT_BUTTON_NEXT)) {
      click();
      playArrivalSound(arrival_.finish());
      return;
    }
    // Only peeks at the press: the `checkInput` calls further down must still find it to open the
    // panel.
    if (mode == 1 && (m->checkInputNotChangeNull(INPUT_BUTTON_ANSWER) ||
                      m->checkInputNotChangeNull(INPUT_BUTTON_HINT)))
      playArrivalSound(arrival_.finish());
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
      // The review prompt replaces the hint when the data file switches it on, no review is
      // recorded and enough hints have been looked at; with any of the three unmet the hint check
      // opens.
      if (data.REVIEW_TO_HINT != 0 && m->data_is_review == 0 &&
          m->data_hint_look_count >= data.REVIEW_TO_HINT_COUNT)
        m->showReviewCheck();
      else
        m->showHintCheck();
    }
    // Keeps the next button from stepping past an open question.
    return;
  }
  if (mode == 0 && m->checkInput(INPUT_BUTTON_NEXT)) {
    if (scrolledBack()) {
      click();
      scrollBack();
      return;
    }
    // With ten rows, step 9 shows the last one and the press after it leaves for the ending. An
    // empty stage (0 >= -1) leaves on the first press.
    if (content_step >= content_max - 1) {
      click();
      m->setChangeState(MainProcessCode::STATE_ENDING, 0);
      return;
    }
    click();
    step();
    // Looks one row ahead, so the question is asked before its own row, which holds the answer, is
    // revealed. With ten rows and `content_step` now 5, row 6 is tested; the last row, 9, is left
    // out by the bound.
    const int32_t q = content_step + 1;
    if (q < content_max - 1 && content_stop[static_cast<size_t>(q)]) openQuestion(q);
    // A new placement is created and requested only while the count stands at 0; the show call
    // follows on each press that steps.
    if (m->interstitial_count_from_tapjoy == 0) {
      m->createTapjoyPlacement();
      m->loadTapjoyPlacementRequestConnect();
    }
    m->showTapjoyPlacementRequestConnect();
  }
}

// Reveals one row. Height and scroll target grow by the same 90 units, so after three steps the
// height is 370 + 270 = 640 and the target 270. The arrival comes last, once the row is active,
// since it then hides the message again or puts the typing bubble in its place.
void PlayCode::step() {
  content_step += 1;
  setContentHeight(STEP_LENGTH);
  setContentShow(content_step);
  setContentPosY(STEP_LENGTH);
  arrive(content_step);
}

void PlayCode::arrive(int32_t c) {
  MainProcessCode* m = main();
  if (!m || c < 0 || c >= content_max) return;
  kaiwa::GameObject* mes = contentObjectMes[static_cast<size_t>(c)].get();
  const auto* label = mes ? mes->getComponent<kaiwa::TextLabel>() : nullptr;
  const bool from_player = m->data().getDataStory_SIDE(m->selected_stage, c) != 0;
  // Read for each message, so a changed setting takes effect from the next row on.
  const bool motion = !world().settings().getBool("reduced_motion", false);
  playArrivalSound(arrival_.start(mes, from_player, label ? label->text : "", motion));
}

void PlayCode::playArrivalSound(ChatArrival::Event event) {
  SoundCode* s = sound();
  if (!s || event == ChatArrival::Event::None) return;
  s->playSE(event == ChatArrival::Event::Sent ? SoundCode::SE_SEND : SoundCode::SE_RECEIVE, false);
}

// With one miss of three, `left` is 2: marks 0 and 1 stay lit and mark 2 goes out.
void PlayCode::showMisses() {
  const int32_t left = std::max(0, Question::kMissesToGameOver - question_.miss_count());
  for (int32_t i = 0; i < Question::kMissesToGameOver; ++i)
    setChildActive(objectPlayBase.get(), "anim/base/misses/mark" + std::to_string(i) + "/on",
                   i < left);
}

void PlayCode::openQuestion(int32_t q) {
  std::vector<std::string> pieces = splitCandidates(content_stop_str[static_cast<size_t>(q)]);
  // Rows the answer state cannot hold were logged when the timeline was built.
  if (pieces.size() < static_cast<size_t>(kMinCandidates)) return;
  // Cuts from the back, so the right candidate, which stands first, survives: six pieces become
  // the first four.
  if (pieces.size() > static_cast<size_t>(kMaxCandidates)) pieces.resize(kMaxCandidates);
  question_.ask(pieces, [this](int32_t lo, int32_t hi) { return world().randomRange(lo, hi); });
  if (MainProcessCode* m = main())
    if (auto hint = m->data().getDataStory_HINT(m->selected_stage, q))
      question_.setAuthorHint(std::string(*hint));
  setMode(1);
}

// Takes the outcome back from the answer overlay. A miss changes nothing but the marks: the
// question stays open and the mode stays 1, so the player can try again.
void PlayCode::answered(Question::Outcome outcome) {
  showMisses();
  switch (outcome) {
    case Question::Outcome::Right:
      question_.close();
      // Reveals the row that was held back by the question, then returns the next button to its
      // place.
      step();
      setMode(0);
      break;
    case Question::Outcome::GameOver:
      if (MainProcessCode* m = main()) m->setChangeState(MainProcessCode::STATE_GAMEOVER, 0);
      break;
    case Question::Outcome::Miss:
      break;
  }
}

}  // namespace kaiwa::game
