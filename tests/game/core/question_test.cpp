// The question record on its own: what a choice is, how misses add up over a stage, and what the
// hint may name.

#include "game/core/question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kaiwa::game {
namespace {

using Outcome = Question::Outcome;

// No shuffle is given, so the candidates keep their order in cells 0 to 2 and the fourth slot
// stays empty. The first one handed to ask() is the right answer.
TEST(QuestionRecord, AChoiceIsACellOfThePanelAndIsJudgedByItsText) {
  Question q;
  q.ask({"right", "wrong", "right"});
  EXPECT_EQ(q.answer_strs_len(), 3);
  EXPECT_EQ(q.answer_strs()[3], "");
  EXPECT_EQ(q.wrongCandidates(), std::vector<std::string>{"wrong"})
      << "a copy of the right text is not wrong";
  struct Case {
    int32_t cell;
    bool chosen;
    std::string selected;
    bool right;
  };
  // Cells -1 and 4 lie just outside the four slots and leave nothing selected. Cell 2 holds a
  // second "right" and is judged right, since the text is compared and not the position.
  const Case cases[] = {
      {-1, false, "", false},   {4, false, "", false}, {1, true, "wrong", false},
      {2, true, "right", true}, {3, true, "", false},  // an empty slot is a (wrong) choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Question fresh;
    fresh.ask({"right", "wrong", "right"});
    EXPECT_EQ(fresh.choose(c.cell), c.chosen);
    EXPECT_EQ(fresh.selected_answer_str(), c.selected);
    EXPECT_EQ(fresh.judge(), c.right);
  }
}

TEST(QuestionRecord, MissesAddUpOverTheStageAndTheThirdEndsIt) {
  Question q;
  q.reset();
  const Outcome expected[] = {Outcome::Miss, Outcome::Miss, Outcome::GameOver};
  for (int32_t n = 0; n < 3; ++n) {
    // ask() must leave the count alone, or the third round would give Miss again; reset() is what
    // brings it back to 0.
    q.ask({"a", "b"});  // every question of the stage keeps the count
    q.choose(1);
    q.miss();
    EXPECT_EQ(q.miss_count(), n + 1);
    EXPECT_EQ(q.outcome(), expected[n]) << "miss " << n + 1;
  }
  q.reset();
  EXPECT_EQ(q.miss_count(), 0);
  EXPECT_FALSE(q.gameover());
}

TEST(QuestionRecord, TheShuffleKeepsTheCandidatesAndTheRightOne) {
  Question q;
  int32_t calls = 0;
  q.ask({"a", "b", "c"}, [&](int32_t lo, int32_t hi) { return ++calls % 2 ? lo : hi; });
  EXPECT_EQ(calls, 2 * Question::kShuffleSwaps);
  std::vector<std::string> shown(q.answer_strs().begin(), q.answer_strs().begin() + 3);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(q.success_answer_str(), "a");
}

TEST(QuestionRecord, TheHintNamesAWrongCandidateOnlyWhileTheQuestionIsOpen) {
  Question q;
  EXPECT_EQ(q.hintText(0), "");
  q.ask({"right", "wr\nong", "other"});
  EXPECT_NE(q.hintText(0).find("wrong"), std::string::npos) << "line breaks dropped";
  EXPECT_NE(q.hintText(1).find("other"), std::string::npos);
  EXPECT_EQ(q.hintText(-1), q.hintText(1)) << "a negative count still picks a candidate";
  q.close();
  EXPECT_FALSE(q.isOpen());
  EXPECT_EQ(q.hintText(0), "");
  // Both candidates equal the right text, so the list of wrong ones is empty and there is nothing
  // to pick from, even though the question is open.
  q.ask({"same", "same"});
  EXPECT_EQ(q.hintText(0), "") << "no wrong candidate to name";
}

}  // namespace
}  // namespace kaiwa::game
