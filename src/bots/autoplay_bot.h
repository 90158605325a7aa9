#pragma once
// The autoplay bot: a player that reads the screen and presses buttons through the pointer.
// It plays a list of stages in order from the title on: presses start, turns the stage
// select's page and presses the stage's cell, waits out and closes every panel and popup,
// reads the chat, answers each question by the texts on the cells (the right text comes from
// the data file, since the game shuffles the cells), misses or takes a hint at chosen rates,
// and after a game over plays the same stage again, a set number of times.
//
// It runs as a component on "System" whose late tick follows MainProcessCode's, so it sees
// each frame's final state and its presses reach the game in the frames after. It writes one
// line per attempt and a summary to `out`, the chat as the player saw it to `transcript`, and
// gives up with "autoplay stuck: ..." when nothing has moved for `stuck_seconds` of game time.
// When done it quits the world.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bots/answer_key.h"
#include "bots/game_view.h"
#include "bots/screen.h"
#include "engine/core/component.h"

namespace kaiwa::bots {

struct AutoplayOptions {
  std::vector<int32_t> stages{1, 2, 3, 4, 5, 6, 7, 8};  // 1-based, played in this order
  uint64_t seed = 1;
  double miss_rate = 0.0;  // chance of picking a wrong candidate
  double hint_rate = 0.0;  // chance of taking a hint at a question
  int32_t retries = 3;     // plays of a stage again after a game over
  double stuck_seconds = 600.0;
  bool quit_when_done = true;  // false: the world runs on once the list is played
};

// Figures of one play of one stage, from its start to its ending or game over.
struct AttemptStats {
  int32_t stage = 0;  // 1-based
  bool ending = false;
  int32_t entries = 0;
  int32_t questions = 0;
  int32_t misses = 0;
  int32_t hints = 0;
  int32_t traps = 0;
  int32_t centre = 0;
  int32_t interstitials = 0;
  int32_t placements = 0;
  double game_seconds = 0.0;
};

// "autoplay stage=K outcome=... game_seconds=S".
std::string attemptLine(const AttemptStats& a);

struct AutoplaySummary {
  std::vector<AttemptStats> attempts;
  int32_t stages = 0;     // stages played
  int32_t endings = 0;    // stages that reached their ending
  int32_t gameovers = 0;  // game overs in all
  bool finished = false;
  bool stuck = false;
};

class AutoplayBot : public kaiwa::Component {
 public:
  AutoplayBot(kaiwa::World& world, AutoplayOptions options, std::ostream& out,
              std::ostream* transcript);
  unsigned frameHooks() const override { return kLateTick; }
  void lateTick() override;

  const AutoplaySummary& summary() const { return summary_; }
  // A paused bot neither watches nor presses (a benchmark takes over the game midway).
  void setPaused(bool paused) { paused_ = paused; }
  // 0 once every stage reached its ending or used up its retries, 1 when stuck, -1 while
  // still playing.
  int exitCode() const;

 private:
  int32_t targetStage() const;  // 0-based, or -1 when the list is done
  void observe(game::MainProcessCode& m);
  void observeAttempt(game::MainProcessCode& m);
  void startAttempt(game::MainProcessCode& m);
  void endAttempt(game::MainProcessCode& m, bool ending);
  void finish();
  void checkProgress(game::MainProcessCode& m);
  void readEntries();

  void act(game::MainProcessCode& m);
  void serveOverlay(game::MainProcessCode& m, const OverlayRow& row);
  void serveScene(game::MainProcessCode& m);
  void pickAnswer(game::MainProcessCode& m, kaiwa::GameObject* panel);
  // Presses `name` below `root` if a player could; false when it is not on screen.
  bool press(kaiwa::GameObject* root, std::string_view name);
  // Something covers the button we meant to press: close it as a player would.
  void closeCover(kaiwa::GameObject* cover);
  void transcriptLine(const std::string& line);

  GameView view_;
  Screen screen_;
  AutoplayOptions options_;
  std::ostream& out_;
  std::ostream* transcript_;
  std::mt19937_64 random_;
  AnswerKey key_;
  AutoplaySummary summary_;
  std::chrono::steady_clock::time_point wall_start_;

  // The plan: which stage of the list, how many retries it used.
  size_t plan_index_ = 0;
  int32_t retries_used_ = 0;
  bool want_stage_select_ = false;

  // The attempt being played.
  bool in_attempt_ = false;
  int32_t attempt_number_ = 0;
  AttemptStats current_;
  double attempt_start_ = 0.0;
  std::unordered_set<const kaiwa::GameObject*> seen_entries_;
  bool question_open_ = false;
  bool want_hint_ = false;
  bool hint_taken_ = false;
  bool header_written_ = false;
  std::string pending_pick_;  // the transcript line of a pick waiting for its verdict

  // Last frame's view of the game, to see what changed.
  int32_t last_state_ = 0;
  bool last_flags_[game::MainProcessCode::kServedOverlayCount] = {};
  bool last_centre_ = false;
  int32_t last_traps_shown_ = 0;
  int32_t last_interstitials_shown_ = 0;
  int32_t last_placements_shown_ = 0;
  std::vector<int64_t> last_signature_;
  double last_progress_ = 0.0;

  bool paused_ = false;
  int wait_frames_ = 0;
  std::string step_;  // what the bot tried last, for the stuck report
};

// Attaches a bot to "System" of a loaded main scene, after MainProcessCode; null (and one log
// line) when there is none. `out` and `transcript` must outlive the world's frames.
AutoplayBot* attachAutoplay(kaiwa::World& world, const AutoplayOptions& options, std::ostream& out,
                            std::ostream* transcript);

}  // namespace kaiwa::bots
