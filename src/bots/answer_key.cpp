/*
 * Turns the story table into question lists per stage and finds a right answer by comparing sets
 * of texts, since the position of a cell says nothing. build() must run first: until then
 * questions() gives an empty list and rightAnswer() gives none.
 */
#include "bots/answer_key.h"

#include <algorithm>

#include "game/data/candidates.h"
#include "game/data/data_tables.h"

namespace kaiwa::bots {

void AnswerKey::build(const game::DataCode& data) {
  // Replaces any earlier lists, so a second build() does not double the questions.
  stages_.assign(game::DataCode::STAGE_MAX, {});
  for (int32_t stage = 0; stage < game::DataCode::STAGE_MAX; ++stage) {
    for (int32_t row = 0; row < game::DataCode::STORY_MAX; ++row) {
      auto sel = data.getDataStory_SELECTS(stage, row);
      if (!sel || sel->empty()) continue;
      Question q{row, game::splitCandidates(*sel)};
      if (q.candidates.size() < 2) continue;
      if (q.candidates.size() > 4) q.candidates.resize(4);
      stages_[static_cast<size_t>(stage)].push_back(std::move(q));
    }
  }
  built_ = true;
}

const std::vector<Question>& AnswerKey::questions(int32_t stage) const {
  static const std::vector<Question> none;
  if (stage < 0 || static_cast<size_t>(stage) >= stages_.size()) return none;
  return stages_[static_cast<size_t>(stage)];
}

std::optional<std::string> AnswerKey::rightAnswer(int32_t stage,
                                                  const std::vector<std::string>& shown,
                                                  int32_t expected_row) const {
  std::vector<std::string> want = shown;
  std::sort(want.begin(), want.end());
  const Question* best = nullptr;
  for (const Question& q : questions(stage)) {
    std::vector<std::string> have = q.candidates;
    std::sort(have.begin(), have.end());
    if (have != want) continue;
    // The first match stays as the fallback: with equal candidates in rows 3 and 7, expecting 7
    // gives 7, expecting 5 gives 3.
    if (!best || q.row == expected_row) best = &q;
    if (q.row == expected_row) break;
  }
  if (!best) return std::nullopt;
  // Sorting worked on copies, so the front is still the file's first.
  return best->candidates.front();
}

}  // namespace kaiwa::bots
