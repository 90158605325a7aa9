#pragma once
// What a player who knows the stories knows: for every question row of every stage, its
// candidates as the answer cells show them and the right one (the first candidate of the SEL
// column). Built from the data file's tables once they are loaded; the bot matches what it
// sees on the cells against it, because the game shuffles the cells.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kaiwa::game {
class DataCode;
}

namespace kaiwa::bots {

struct Question {
  int32_t row = 0;
  std::vector<std::string> candidates;  // in the data file's order; the first is right
};

class AnswerKey {
 public:
  // Reads the SEL column of every row of every stage. A list with fewer than two candidates
  // is no question; one with more than four keeps the first four, as the game plays it.
  void build(const game::DataCode& data);
  bool empty() const { return built_ == false; }

  // The right text for the candidates shown on stage `stage` (0-based), preferring the row
  // `expected_row` when several rows offer the same candidates; none when no row matches.
  std::optional<std::string> rightAnswer(int32_t stage, const std::vector<std::string>& shown,
                                         int32_t expected_row) const;
  const std::vector<Question>& questions(int32_t stage) const;

 private:
  bool built_ = false;
  std::vector<std::vector<Question>> stages_;
};

}  // namespace kaiwa::bots
