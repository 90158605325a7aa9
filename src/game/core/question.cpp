/*
 * Turns a candidate list into shuffled slots, judges the pick by its text and derives hints from
 * the wrong candidates. The right text and the wrong list are copied before the shuffle, so
 * neither judging nor hints depend on where a candidate lands. The hint count comes from the
 * caller; nothing here advances it.
 */
#include "game/core/question.h"

#include <algorithm>
#include <utility>

#include "game/data/candidates.h"

namespace kaiwa::game {

void Question::reset() {
  slots_.fill({});
  count_ = 0;
  right_.clear();
  selected_.clear();
  wrong_.clear();
  misses_ = 0;
  open_ = false;
  author_hint_.reset();
  ruled_out_.clear();
}

void Question::ask(const std::vector<std::string>& candidates, const RandomRange& random) {
  count_ = static_cast<int32_t>(std::min(candidates.size(), slots_.size()));
  for (size_t i = 0; i < slots_.size(); ++i)
    slots_[i] = i < static_cast<size_t>(count_) ? candidates[i] : std::string();
  selected_.clear();
  open_ = true;
  author_hint_.reset();
  ruled_out_.clear();
  right_ = candidates.empty() ? std::string() : candidates[0];
  wrong_.clear();
  // A candidate equal to the right text is skipped, or a hint could rule out a correct answer: A,
  // B, A leaves only B.
  for (size_t i = 1; i < static_cast<size_t>(count_); ++i)
    if (slots_[i] != right_) wrong_.push_back(slots_[i]);
  if (!random || count_ == 0) return;
  for (int32_t swap = 0; swap < kShuffleSwaps; ++swap) {
    // Drawing below count_ keeps the blank slots at the end.
    const auto e = static_cast<size_t>(random(0, count_ - 1));
    const auto f = static_cast<size_t>(random(0, count_ - 1));
    std::swap(slots_[e], slots_[f]);
  }
}

bool Question::choose(int32_t cell) {
  if (cell < 0 || cell >= kSlots) return false;
  selected_ = slots_[static_cast<size_t>(cell)];
  return true;
}

void Question::miss() {
  ++misses_;
}

// Call miss() first, or the third miss still reads as Miss.
Question::Outcome Question::outcome() const {
  if (judge()) return Outcome::Right;
  return gameover() ? Outcome::GameOver : Outcome::Miss;
}

const std::string* Question::pickedWrong(int32_t hint_count) const {
  if (!open_ || author_hint_ || wrong_.empty()) return nullptr;
  const auto n = static_cast<int32_t>(wrong_.size());
  // The second modulo keeps negative counts in range: -1 with n = 3 gives -1, then 2.
  return &wrong_[static_cast<size_t>(((hint_count % n) + n) % n)];
}

std::string Question::hintText(int32_t hint_count) const {
  if (!open_) return {};
  if (author_hint_) return *author_hint_;
  const std::string* wrong = pickedWrong(hint_count);
  if (!wrong) return {};
  return eliminationHint(*wrong);
}

std::string Question::takeHint(int32_t hint_count) {
  const std::string* wrong = pickedWrong(hint_count);
  ruled_out_ = wrong ? *wrong : std::string();
  return hintText(hint_count);
}

}  // namespace kaiwa::game
