/*
 * Plays a list of stages by tapping the game's own buttons and records how the attempts went. On a
 * tick, lateTick() lets observe() update the counters and the transcript, then checkProgress()
 * look for a standstill, then act() make at most one tap. observe() compares the game's flags and
 * counters with those saved on the previous tick, so it also runs while a tap settles.
 * endAttempt() moves the plan on, and targetStage() reads it for the decisions in the scenes. A
 * finished or stuck bot does nothing more.
 */
#include "bots/autoplay_bot.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/core/object.h"
#include "engine/core/portable_random.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/drawables.h"
#include "game/core/main_process_code.h"
#include "game/data/data_code_component.h"
#include "game/scenes/play_code.h"
#include "game/scenes/resource_code.h"

namespace kaiwa::bots {

using game::MainProcessCode;

namespace {

// After a tap the game sees Began in the next frame and Ended in the one after; one frame more
// lets the press's effect show before the next decision.
constexpr int kTapSettleFrames = 3;
constexpr std::string_view kTimeline = "anim/base/inCanvas/Canvas/Scroll View/Viewport/Content";

// Keeps a text within one field of one transcript line: a tab separates fields there and so
// becomes a space, and a line break becomes a backslash and an n.
std::string oneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// The casts matter: std::tolower is undefined for a negative char, which a byte of UTF-8 text can
// be.
bool containsNoCase(std::string_view hay, std::string_view needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
  return it != hay.end();
}

// Walks depth first, a parent before its children. An inactive object ends the walk for its whole
// subtree, so what is hidden is not reported as read.
void collectLabels(kaiwa::GameObject* o,
                   std::vector<std::pair<kaiwa::GameObject*, kaiwa::TextLabel*>>& out) {
  if (!o->alive() || !o->activeInHierarchy()) return;
  if (auto* label = o->getComponent<kaiwa::TextLabel>(); label && !label->text.empty())
    out.emplace_back(o, label);
  for (const auto& child : o->children()) collectLabels(child.get(), out);
}

}  // namespace

std::string attemptLine(const AttemptStats& a) {
  return "autoplay stage=" + std::to_string(a.stage) +
         " outcome=" + (a.ending ? "ending" : "gameover") +
         " entries=" + std::to_string(a.entries) + " questions=" + std::to_string(a.questions) +
         " misses=" + std::to_string(a.misses) + " hints=" + std::to_string(a.hints) +
         " traps=" + std::to_string(a.traps) + " centre=" + std::to_string(a.centre) +
         " interstitials=" + std::to_string(a.interstitials) +
         " placements=" + std::to_string(a.placements) +
         " game_seconds=" + fixed(a.game_seconds, 1);
}

// The seed is taken from options_ because the parameter has been moved from by then; the class
// must therefore declare options_ before random_.
AutoplayBot::AutoplayBot(kaiwa::World& world, AutoplayOptions options, std::ostream& out,
                         std::ostream* transcript)
    : view_(world),
      screen_(world),
      options_(std::move(options)),
      out_(out),
      transcript_(transcript),
      random_(options_.seed * 0x9E3779B97F4A7C15ull + 1),
      wall_start_(std::chrono::steady_clock::now()) {}

// -1 means that the bot is still playing; stuck is tested first and wins over finished.
int AutoplayBot::exitCode() const {
  if (summary_.stuck) return 1;
  return summary_.finished ? 0 : -1;
}

// The plan counts stages from 1 and the game from 0: a plan of 3, 5 at index 1 gives 4. -1 means
// that the plan is used up.
int32_t AutoplayBot::targetStage() const {
  if (plan_index_ >= options_.stages.size()) return -1;
  return options_.stages[plan_index_] - 1;
}

void AutoplayBot::lateTick() {
  if (summary_.finished || summary_.stuck || paused_) return;
  MainProcessCode* m = view_.main();
  if (!m) return;
  observe(*m);
  // observe() may just have ended the last attempt; acting now would press on after the plan is
  // done.
  if (summary_.finished || summary_.stuck) return;
  checkProgress(*m);
  if (summary_.stuck) return;
  // A tap sets this to 3, so the next three ticks only watch and the fourth decides again.
  // Progress is still checked during the wait.
  if (wait_frames_ > 0) {
    --wait_frames_;
    return;
  }
  act(*m);
}

// --- watching -----------------------------------------------------------------------------

void AutoplayBot::observe(MainProcessCode& m) {
  // Tried again on each tick until the data component is found. After build() the key no longer
  // counts as empty, even if it holds no question, so the tables are read once.
  if (key_.empty() && m.main_state >= MainProcessCode::STATE_INTRO) {
    if (game::DataCode* data = game::findDataCode(world())) key_.build(*data);
  }
  const int32_t state = m.main_state;
  // A change of state closes the old attempt before a new one can start, so the counters of the
  // two do not mix.
  if (state != last_state_) {
    if (last_state_ == MainProcessCode::STATE_PLAY && in_attempt_) {
      if (state == MainProcessCode::STATE_ENDING)
        endAttempt(m, true);
      else if (state == MainProcessCode::STATE_GAMEOVER)
        endAttempt(m, false);
      else
        in_attempt_ = false;  // left through the settings: not played to an outcome
    }
    if (state == MainProcessCode::STATE_PLAY && !summary_.finished) startAttempt(m);
    last_state_ = state;
  }
  if (summary_.finished) return;
  if (in_attempt_) observeAttempt(m);
  const auto& slots = overlaySlots();
  // Saved after observeAttempt(), which needs the values of the tick before. They are saved
  // outside an attempt too, so that a new attempt does not count showings from before it.
  for (size_t i = 0; i < slots.size(); ++i) last_flags_[i] = isOpen(m, *slots[i]);
  last_centre_ = m.trap_center_flag;
  last_traps_shown_ = m.traps_shown;
  last_interstitials_shown_ = m.interstitials_shown;
  last_placements_shown_ = m.placements_shown;
}

void AutoplayBot::observeAttempt(MainProcessCode& m) {
  const auto& slots = overlaySlots();
  // True on the one tick where the named overlay is open and was not open on the tick before; a
  // name that is not in the overlay table gives false.
  auto rose = [&](std::string_view name) {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i]->flag_name == name) return isOpen(m, *slots[i]) && !last_flags_[i];
    return false;
  };
  // The game counts its showings; its pacing counters wrap, and a popup closed and the next
  // opened in one tick would not show in a flag.
  current_.traps += m.traps_shown - last_traps_shown_;
  current_.interstitials += m.interstitials_shown - last_interstitials_shown_;
  current_.placements += m.placements_shown - last_placements_shown_;
  // Counted when the popup closes, not when it opens.
  if (!m.trap_center_flag && last_centre_) ++current_.centre;
  // A press during the timeline's scroll is dropped: the hint counts as asked for once its
  // chain opens.
  if (rose("hint_check_flag") || rose("review_check_flag")) hint_taken_ = true;
  if (rose("hint_flag")) {
    ++current_.hints;
    // The hint panel's labels are joined into one transcript field, in the order of the object
    // tree.
    std::string texts;
    std::vector<std::pair<kaiwa::GameObject*, kaiwa::TextLabel*>> labels;
    if (kaiwa::GameObject* panel = m.objectHintBase.get()) collectLabels(panel, labels);
    for (auto& [o, label] : labels) {
      if (o->name() == "caption") continue;  // the button's own word
      if (!texts.empty()) texts += " / ";
      texts += oneLine(label->text);
    }
    transcriptLine("hint\t" + texts);
  }
  // pickAnswer() left its line in pending_pick_; it is written here with the verdict added, so one
  // transcript line holds the candidates, the pick and the result.
  if (rose("success_flag") || rose("miss_flag")) {
    const bool right = m.success_flag;
    if (!right) ++current_.misses;
    transcriptLine(pending_pick_ + "\tverdict: " + (right ? "right" : "wrong"));
    pending_pick_.clear();
  }
  kaiwa::GameObject* root = view_.sceneRoot();
  const bool asking = screen_.shown(root, "anim/base/INPUT_BUTTON_ANSWER");
  // The answer button coming into view marks a new question. The hint is drawn here, once per
  // question; drawing on each tick would make a hint ever more likely the longer the button stays.
  if (asking && !question_open_) {
    ++current_.questions;
    want_hint_ = kaiwa::uniformUnit(random_) < options_.hint_rate;
    hint_taken_ = false;
  }
  question_open_ = asking;
  // The chat is read while it is on screen; the last reveal before the ending is still there
  // during the fade-out.
  if (wait_frames_ == 0 || view_.changing()) readEntries();
}

void AutoplayBot::readEntries() {
  kaiwa::GameObject* root = view_.sceneRoot();
  kaiwa::GameObject* content = root ? root->find(kTimeline) : nullptr;
  if (!content || !content->activeInHierarchy()) return;
  game::MainProcessCode* m = view_.main();
  game::PlayCode* play = m ? m->controller<game::PlayCode>() : nullptr;
  if (!play) return;
  // startAttempt() clears the flag, so the header is written once per attempt. It is set even when
  // no title label is found, and the search is not repeated.
  if (!header_written_) {
    // Whom the chat is with, as its header names them.
    kaiwa::GameObject* title = root->find("anim/base/title");
    if (auto* label = title ? title->getComponent<kaiwa::TextLabel>() : nullptr)
      transcriptLine("header\t" + oneLine(label->text));
    header_written_ = true;
  }
  // Only the messages the play scene placed count as entries; the timeline's own decoration
  // (the chip above the first entry) is not part of the chat.
  auto isMessage = [&](kaiwa::GameObject* o) {
    while (o && o->parent() != content) o = o->parent();
    // The loop above has climbed to the direct child of the timeline that holds the label, which
    // is the level compared here; it is null for a label that is not below the timeline.
    for (const auto& mes : play->contentObjectMes)
      if (o && mes.get() == o) return true;
    return false;
  };
  std::vector<std::pair<kaiwa::GameObject*, kaiwa::TextLabel*>> labels;
  collectLabels(content, labels);
  std::vector<std::pair<kaiwa::GameObject*, kaiwa::TextLabel*>> fresh;
  // The order of the two tests matters: a label that is not yet part of a message is not marked as
  // seen and can still count on a later tick. The set holds label objects, so a message with two
  // labels gives two entries.
  for (auto& entry : labels)
    if (isMessage(entry.first) && seen_entries_.insert(entry.first).second) fresh.push_back(entry);
  if (fresh.empty()) return;
  // A larger y is higher on the screen, so the transcript runs from top to bottom; labels at the
  // same height keep their order in the tree.
  std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) {
    return a.first->worldPosition().y > b.first->worldPosition().y;
  });
  const float middle =
      content->parent() ? content->parent()->worldPosition().x : content->worldPosition().x;
  // The position is the first guess, and a name overrides it: from the label upwards, the nearest
  // object with "right" or "left" in its name decides. A label right of the middle inside a
  // "LeftBubble" is written as left.
  for (auto& [o, label] : fresh) {
    bool right = o->worldPosition().x > middle;
    for (kaiwa::GameObject* up = o; up && up != content; up = up->parent()) {
      if (containsNoCase(up->name(), "right")) {
        right = true;
        break;
      }
      if (containsNoCase(up->name(), "left")) {
        right = false;
        break;
      }
    }
    // pickAnswer() also uses this count as the story row it expects.
    ++current_.entries;
    transcriptLine(std::string(right ? "right" : "left") + "\t" + oneLine(label->text));
  }
}

void AutoplayBot::startAttempt(MainProcessCode& m) {
  // Any stage but the planned one is not recorded; the bot then leaves it through the settings and
  // the stage select.
  in_attempt_ = m.selected_stage == targetStage();
  if (!in_attempt_) {
    want_stage_select_ = true;
    return;
  }
  want_stage_select_ = false;
  // Counts all attempts of the run and is part of the progress signature, so a retry registers as
  // progress. retries_used_ is kept here because it spans the attempts at one stage.
  ++attempt_number_;
  current_ = AttemptStats{};
  current_.stage = m.selected_stage + 1;
  attempt_start_ = world().clock().time;
  seen_entries_.clear();
  header_written_ = false;
  question_open_ = false;
  pending_pick_.clear();
  std::string title;
  if (game::DataCode* data = game::findDataCode(world()))
    if (const auto& t = data->DATA_TITLES[static_cast<size_t>(m.selected_stage)]) title = *t;
  transcriptLine("# stage " + std::to_string(current_.stage) + " attempt " +
                 std::to_string(retries_used_ + 1) + ": " + oneLine(title));
}

// Records the outcome, then decides between a retry and the next stage of the plan. A stage given
// up after its retries counts in stages just as one that reached its ending.
void AutoplayBot::endAttempt(MainProcessCode&, bool ending) {
  in_attempt_ = false;
  current_.ending = ending;
  current_.game_seconds = world().clock().time - attempt_start_;
  summary_.attempts.push_back(current_);
  out_ << attemptLine(current_) << '\n' << std::flush;
  transcriptLine(std::string("# ") + (ending ? "ending" : "game over"));
  if (ending) {
    ++summary_.endings;
  } else {
    ++summary_.gameovers;
    // With retries at 3, the first three game overs return here and the fourth moves the plan on,
    // which makes four attempts at most.
    if (++retries_used_ <= options_.retries) return;  // the game plays the same stage again
  }
  ++summary_.stages;
  ++plan_index_;
  retries_used_ = 0;
  if (targetStage() < 0) finish();
}

void AutoplayBot::finish() {
  summary_.finished = true;
  // Real time, unlike the game_seconds of an attempt, which come from the world's clock.
  double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
  out_ << "autoplay done stages=" << summary_.stages << " endings=" << summary_.endings
       << " gameovers=" << summary_.gameovers << " wall_seconds=" << fixed(wall, 2) << '\n'
       << std::flush;
  if (transcript_) transcript_->flush();
  if (options_.quit_when_done) world().quit();
}

// Progress means that some value in the signature differs from the tick before, in whichever
// direction. The limit is in game time, so a run faster than real time is judged in the same way.
void AutoplayBot::checkProgress(MainProcessCode& m) {
  std::vector<int64_t> sig{m.main_state,
                           m.sub_state,
                           m.change_state,
                           m.trap_center_flag,
                           m.selected_page,
                           m.selected_stage,
                           current_.entries,
                           current_.misses,
                           current_.questions,
                           attempt_number_,
                           static_cast<int64_t>(plan_index_)};
  for (const OverlayRow* row : overlaySlots()) sig.push_back(isOpen(m, *row));
  kaiwa::GameObject* root = view_.sceneRoot();
  // The root's address stands for the scene: a scene replaced by another object counts as progress
  // even if the states are equal.
  sig.push_back(reinterpret_cast<intptr_t>(root));
  // The two pages of the ending and game over, and the timeline's mode.
  sig.push_back(screen_.shown(root, "anim/base/page1"));
  sig.push_back(screen_.shown(root, "anim/base/INPUT_BUTTON_ANSWER"));
  const double now = world().clock().time;
  if (sig != last_signature_) {
    last_signature_ = std::move(sig);
    last_progress_ = now;
    return;
  }
  if (now - last_progress_ < options_.stuck_seconds) return;
  summary_.stuck = true;
  out_ << "autoplay stuck: scene=" << sceneName(m.main_state) << " sub_state=" << m.sub_state
       << " step=" << (step_.empty() ? "none" : step_) << " open=" << view_.openPanels()
       << " after " << fixed(now - last_progress_, 0) << " game seconds without progress\n"
       << std::flush;
  if (transcript_) transcript_->flush();
  // Quits whatever quit_when_done says, since a stuck run has nothing left to do.
  world().quit();
}

void AutoplayBot::transcriptLine(const std::string& line) {
  if (transcript_) *transcript_ << line << '\n';
}

// --- acting -------------------------------------------------------------------------------

void AutoplayBot::act(MainProcessCode& m) {
  // Nothing is pressed during a scene change; the decision is made anew on each tick.
  if (view_.changing()) {
    step_ = "wait for the fade";
    return;
  }
  // Comes before the overlays and the scene, and returns even when there is nothing to press yet,
  // so that nothing else is pressed while the popup's flag is set.
  if (m.trap_center_flag) {
    step_ = "close the centre popup";
    if (kaiwa::GameObject* panel = m.objectTrapCenterBase.get();
        panel && panel->activeInHierarchy())
      press(panel, "INPUT_BUTTON_AD_CLOSE");
    return;
  }
  if (const OverlayRow* row = view_.topOverlay()) {
    serveOverlay(m, *row);
    return;
  }
  serveScene(m);
}

void AutoplayBot::serveOverlay(MainProcessCode& m, const OverlayRow& row) {
  kaiwa::GameObject* panel = panelOf(m, row);
  const std::string_view name = row.flag_name;
  step_ = "serve " + std::string(name);
  if (name == "config_flag") {
    // The settings are the way out of an unplanned stage; opened for any other reason, they are
    // just closed.
    press(panel, want_stage_select_ ? "INPUT_BUTTON_STAGE" : "INPUT_BUTTON_CLOSE");
  } else if (name == "answer_select_flag") {
    pickAnswer(m, panel);
  } else if (name == "hint_flag" || name == "next_flag") {
    press(panel, "INPUT_BUTTON_CLOSE");
  } else if (name == "network_flag") {
    // Its only button quits the game: a player would be stuck here too.
    step_ = "network notice open";
    // Puts the last progress so far back that the next checkProgress() reports the standstill at
    // once, unless the signature changes: with a limit of 60 and the clock at 100, the time
    // without progress comes out as 160.
    last_progress_ = -options_.stuck_seconds;
  } else {
    // The checks, the waits and the result panels go on with OK once it shows.
    press(panel, "INPUT_BUTTON_OK");
  }
}

// The results of press() are not needed here: a button that is missing or covered leaves the state
// as it is, and the next tick tries again.
void AutoplayBot::serveScene(MainProcessCode& m) {
  kaiwa::GameObject* root = view_.sceneRoot();
  const int32_t target = targetStage();
  switch (m.main_state) {
    case MainProcessCode::STATE_INTRO:
      step_ = "press start";
      press(root, "INPUT_BUTTON_START");
      return;
    case MainProcessCode::STATE_STAGE: {
      if (target < 0) return;
      // Four stages to a page, while the cells are numbered across the pages: stage 6 is target 5,
      // on page 1, in cell 5. Each press turns one page, so going from page 0 to page 2 takes two
      // rounds.
      const int32_t page = target / 4;
      if (m.selected_page != page) {
        step_ = "turn the page";
        press(root, m.selected_page < page ? "INPUT_BUTTON_RIGHT" : "INPUT_BUTTON_LEFT");
        return;
      }
      step_ = "press the cell of stage " + std::to_string(target + 1);
      press(root, "INPUT_BUTTON_CELL_" + std::to_string(target));
      return;
    }
    case MainProcessCode::STATE_PLAY:
      if (!in_attempt_ || want_stage_select_) {
        step_ = "open the settings for the stage select";
        press(root, "INPUT_BUTTON_CONFIG");
        return;
      }
      if (screen_.shown(root, "anim/base/INPUT_BUTTON_ANSWER")) {
        // The hint comes before the answer, as answering ends the question. hint_taken_ is set by
        // observeAttempt(), not here, so a press that had no effect is repeated. Without a hint
        // button the bot goes straight on to the answer.
        if (want_hint_ && !hint_taken_ && screen_.button(root, "INPUT_BUTTON_HINT")) {
          step_ = "ask for a hint";
          press(root, "INPUT_BUTTON_HINT");
          return;
        }
        step_ = "press answer";
        press(root, "INPUT_BUTTON_ANSWER");
        return;
      }
      step_ = "press next";
      press(root, "INPUT_BUTTON_NEXT");
      return;
    case MainProcessCode::STATE_ENDING:
    case MainProcessCode::STATE_GAMEOVER:
      step_ = "turn the page";
      press(root, "INPUT_BUTTON_NEXT");
      return;
    case MainProcessCode::STATE_RESOURCE:
      if (m.sub_state == game::ResourceCode::kErrorStep) {
        // The data file did not load; the error popup's only button quits the game.
        step_ = "error popup open";
        // Makes the next progress check report the standstill without the full wait, as for the
        // network notice.
        last_progress_ = -options_.stuck_seconds;
        return;
      }
      step_ = "wait for " + sceneName(m.main_state);
      return;
    default:
      step_ = "wait for " + sceneName(m.main_state);
      return;
  }
}

// Reads the cells, asks the key for the right text and then picks a right or a wrong cell by the
// miss rate. A text the key does not know still gets a pick, so the game goes on.
void AutoplayBot::pickAnswer(MainProcessCode& m, kaiwa::GameObject* panel) {
  std::vector<std::string> shown;
  std::vector<int> cells;
  for (int i = 0; i < MainProcessCode::kAnswerSlots; ++i) {
    // Cells without a button are skipped, so an index into shown is not a cell number: with cells
    // 0, 2 and 3 on screen, choice 1 presses cell 2.
    if (!screen_.button(panel, "INPUT_BUTTON_CELL_" + std::to_string(i))) continue;
    shown.push_back(screen_.text(panel, "anim/base/cells/text" + std::to_string(i)));
    cells.push_back(i);
  }
  if (cells.empty()) {
    step_ = "no answer cell on screen";
    return;
  }
  // With six entries read, rows 0 to 5 are taken as past and row 6 is expected. It only breaks
  // ties between rows with the same candidates, so a wrong count does no harm when the candidates
  // match one row.
  const auto expected_row = static_cast<int32_t>(current_.entries);
  std::optional<std::string> right = key_.rightAnswer(m.selected_stage, shown, expected_row);
  std::vector<size_t> good, bad;
  for (size_t i = 0; i < shown.size(); ++i) (right && shown[i] == *right ? good : bad).push_back(i);
  const bool miss = kaiwa::uniformUnit(random_) < options_.miss_rate;
  // A miss needs a wrong cell to press; without one the right cell is taken. If no cell is right,
  // all are in bad. At least one cell is shown, so the chosen list is not empty and the range
  // below is valid.
  const std::vector<size_t>& from = (miss && !bad.empty()) || good.empty() ? bad : good;
  const size_t choice = from[static_cast<size_t>(
      kaiwa::uniformInt(random_, 0, static_cast<int64_t>(from.size()) - 1))];
  std::string line = "question\tcandidates: ";
  for (size_t i = 0; i < shown.size(); ++i) line += (i ? " | " : "") + oneLine(shown[i]);
  line += "\tpick: " + oneLine(shown[choice]);
  if (!right) line += " (no row of the data file offers these)";
  step_ = "pick " + oneLine(shown[choice]);
  // Kept only if the cell was really tapped. Otherwise a later tick picks again with new random
  // draws, and no line is left waiting for a verdict.
  if (press(panel, "INPUT_BUTTON_CELL_" + std::to_string(cells[choice]))) pending_pick_ = line;
}

// Returns true only when the named button itself was tapped. If another object lies on top at that
// spot, a tap would land on it, so the cover is dealt with first and the caller's press has to
// wait for a later tick.
bool AutoplayBot::press(kaiwa::GameObject* root, std::string_view name) {
  std::optional<Spot> spot = screen_.button(root, name);
  if (!spot) return false;
  kaiwa::GameObject* top = screen_.topmostAt(spot->screen);
  if (top != spot->object) {
    if (top) closeCover(top);
    return false;
  }
  screen_.tap(spot->screen);
  wait_frames_ = kTapSettleFrames;
  return true;
}

void AutoplayBot::closeCover(kaiwa::GameObject* cover) {
  step_ += " (covered by " + cover->path() + ")";
  // The nearest close button around what covers: a panel's own, or the "close" of a
  // stand-in advert card once it shows. The network notice's button quits: never that.
  for (kaiwa::GameObject* around = cover; around; around = around->parent()) {
    // The closeness of the object counts before the order of the names; within one object, the
    // closing buttons are tried before OK. If none can be pressed, no tap is made and no wait is
    // set.
    for (std::string_view name :
         {"INPUT_BUTTON_AD_CLOSE", "INPUT_BUTTON_CLOSE", "close", "INPUT_BUTTON_OK"}) {
      std::optional<Spot> spot = screen_.button(around, name);
      if (spot && screen_.pressable(*spot)) {
        screen_.tap(spot->screen);
        wait_frames_ = kTapSettleFrames;
        return;
      }
    }
  }
}

// Returns null when the world lacks the System object or the main component. The System object
// takes ownership and the caller gets a plain pointer that must not be deleted. The bot keeps
// references to both streams, so they have to outlive it.
AutoplayBot* attachAutoplay(kaiwa::World& world, const AutoplayOptions& options, std::ostream& out,
                            std::ostream* transcript) {
  kaiwa::GameObject* system = world.find("System");
  if (!system || !world.findComponent<MainProcessCode>(MainProcessCode::kPath)) {
    world.log().write("autoplay: no " + std::string(MainProcessCode::kPath) + "; nothing to play");
    return nullptr;
  }
  auto bot = std::make_unique<AutoplayBot>(world, options, out, transcript);
  // Taken before the move, which leaves bot empty.
  AutoplayBot* raw = bot.get();
  system->attach(std::move(bot));
  return raw;
}

}  // namespace kaiwa::bots
