#pragma once
// The open question of the play scene, in one record: the candidates as the answer panel shows
// them, the right one, the player's choice, the wrong ones the hint names, the misses of the
// stage and the outcome. The play scene owns it and asks it; the answer overlays read it and
// change it only through its operations (choose, judge, miss), so the answer flow's decisions
// are all made here.
//
// A stage starts with `reset`; each question row opens with `ask`. The misses are counted over
// the stage, not per question: the third ends the game.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kaiwa::game {

class Question {
 public:
  static constexpr int32_t kSlots = 4;
  static constexpr int32_t kShuffleSwaps = 256;
  static constexpr int32_t kMissesToGameOver = 3;

  // What closing the result panels leads to.
  enum class Outcome : uint8_t {
    Right,     // the conversation goes on
    Miss,      // the same question again
    GameOver,  // the third miss of the stage
  };

  // A whole number from `lo` to `hi`, both included; the shuffle's source of chance.
  using RandomRange = std::function<int32_t(int32_t lo, int32_t hi)>;

  // A new stage: no question open, no miss counted.
  void reset();
  // Opens a question on `candidates`, the right one first, at most `kSlots` of them (the play
  // scene mends longer rows), and shuffles the slots with `random` unless it is empty. The
  // choice is cleared; the misses stay.
  void ask(const std::vector<std::string>& candidates, const RandomRange& random = {});
  // The player picked `cell` of the answer panel; a cell beyond its slots is no choice and
  // returns false.
  bool choose(int32_t cell);
  // Whether the choice is the right one: the same text, so two equal candidates are both right.
  bool judge() const { return selected_ == right_; }
  // Counts a confirmed miss.
  void miss();
  // What closing the result panels leads to now.
  Outcome outcome() const;
  // The conversation went on past the question: no question is open until the next `ask`.
  void close() {
    open_ = false;
    ruled_out_.clear();
  }
  bool isOpen() const { return open_; }

  // The author's hint of the question's row; `ask` clears it, so call this after `ask`.
  void setAuthorHint(std::optional<std::string> hint) { author_hint_ = std::move(hint); }
  // The hint for `hint_count`: the author's hint when the row has one; else the wrong
  // candidate it picks, as "「…」ではありません" with the candidate's line breaks dropped, so
  // successive counts name different ones while there are; empty when no question is open or
  // no candidate is wrong.
  std::string hintText(int32_t hint_count) const;
  // Shows the hint: hintText, remembering the candidate it rules out (none for an author's).
  std::string takeHint(int32_t hint_count);
  // The candidate the last hint of this question ruled out; empty when none did.
  const std::string& ruledOut() const { return ruled_out_; }

  // --- views, under the names the panels and the tests know them by
  const std::array<std::string, kSlots>& answer_strs() const { return slots_; }
  int32_t answer_strs_len() const { return count_; }
  const std::string& success_answer_str() const { return right_; }
  const std::string& selected_answer_str() const { return selected_; }
  // The wrong candidates, in the order the data file gives them.
  const std::vector<std::string>& wrongCandidates() const { return wrong_; }
  int32_t miss_count() const { return misses_; }
  bool gameover() const { return misses_ >= kMissesToGameOver; }

 private:
  std::array<std::string, kSlots> slots_;
  int32_t count_ = 0;
  std::string right_;
  std::string selected_;
  std::vector<std::string> wrong_;
  int32_t misses_ = 0;
  bool open_ = false;
  std::optional<std::string> author_hint_;
  std::string ruled_out_;

  // The wrong candidate `hint_count` picks, or null.
  const std::string* pickedWrong(int32_t hint_count) const;
};

}  // namespace kaiwa::game
