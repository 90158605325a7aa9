// The play scene's questions on a headless world: which rows are asked, the candidate table,
// the shuffle, misses and the game over, the mended rows, the settings button, the hint
// button's two chains and what the hint names.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "engine/core/object.h"
#include "game/data/candidates.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_world.h"

namespace kaiwa::game::testing {
namespace {

using M = MainProcessCode;

// Checks how a story's candidate texts turn into questions, from the row that triggers one to the
// answer, the miss count and the game over. A test writes its rows through story, which also
// enters stage 0, then presses next until mode becomes 1 and answers by candidate text. The
// shuffled candidates live in the main process's question state, while the play scene holds the
// current row and the misses. The hint tests build on the same fixture and add the popups that
// lead to a hint.
class PlayQuestion : public ::testing::Test {
 protected:
  // Rows 0 .. n-1; `questions` maps a row to its SEL text.
  void story(int n, std::vector<std::pair<int, std::string>> questions) {
    std::vector<StoryRow> rows = plainRows(n);
    // The candidate texts go into the rows before the stage is entered, so the scene starts with
    // its questions in place.
    for (auto& [row, sel] : questions) rows[static_cast<size_t>(row)].sel = sel;
    w.setStory(0, rows);
    w.enterStage(0);
  }
  // Presses next until a question opens or `max` presses were made.
  int nextUntilQuestion(int max = 50) {
    // The mode is tested before each press, so an already open question returns 0. A question on
    // row 3 returns 2, for the presses that show rows 1 and 2. When the presses run out the result
    // is max, whatever the mode is by then.
    for (int i = 0; i < max; ++i) {
      if (w.play().mode == 1) return i;
      w.next();
    }
    return max;
  }
  PlayWorld w;
};

TEST_F(PlayQuestion, AQuestionOpensWhenTheRowBeforeItIsShown) {
  story(6, {{3, "right,wrong"}});
  w.next();
  EXPECT_EQ(w.play().mode, 0);
  w.next();  // row 2 shown: row 3 is the question
  EXPECT_EQ(w.play().mode, 1);
  EXPECT_TRUE(w.active("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER"));
  EXPECT_TRUE(w.active("prefabPlayBase/anim/base/INPUT_BUTTON_HINT"));
  EXPECT_FALSE(w.active("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT"));
  EXPECT_EQ(w.main().question().success_answer_str(), "right");
  // No candidate is chosen when a question opens, so the selected text starts out empty.
  EXPECT_EQ(w.main().question().selected_answer_str(), "");
  w.answer("right");
  EXPECT_EQ(w.play().mode, 0);
  EXPECT_EQ(w.play().content_step, 3) << "the answered row is revealed";
  EXPECT_TRUE(w.active("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT"));
}

TEST_F(PlayQuestion, RowOneTheLastRowAndARowAfterAQuestionAreNotAsked) {
  // Row 1 and row 5 (the last) carry SEL texts but are never asked; row 3 is asked, and row 4
  // right after it is revealed by the next button without a question.
  story(6, {{1, "a,b"}, {3, "r,w"}, {4, "x,y"}, {5, "p,q"}});
  // Two presses show rows 1 and 2, so the candidates on row 1 were passed over without a question.
  EXPECT_EQ(nextUntilQuestion(), 2);
  w.answer("r");
  for (int row = 4; row <= 5; ++row) {
    w.next();
    EXPECT_EQ(w.play().content_step, row);
    EXPECT_EQ(w.play().mode, 0) << "row " << row << " comes without a question";
  }
  // Row 5 is the last, so one more press asks for the ending instead of another row.
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  EXPECT_EQ(w.main().change_state, M::STATE_ENDING);
}

TEST_F(PlayQuestion, TheCandidateTableHoldsTwoThreeOrFourAndEmptySlotsStayPut) {
  for (const auto& [sel, len] :
       std::vector<std::pair<std::string, int>>{{"a,b", 2}, {"a,b,c", 3}, {"a,b,c,d", 4}}) {
    SCOPED_TRACE(sel);
    // Each table size gets a world of its own, so candidates from a longer or shorter question
    // cannot carry over.
    PlayWorld fresh;
    fresh.setStory(0, [&] {
      auto rows = plainRows(4);
      rows[2].sel = sel;
      return rows;
    }());
    fresh.enterStage(0);
    fresh.next();
    ASSERT_EQ(fresh.play().mode, 1);
    EXPECT_EQ(fresh.main().question().answer_strs_len(), len);
    std::vector<std::string> shown(fresh.main().question().answer_strs().begin(),
                                   fresh.main().question().answer_strs().begin() + len);
    // The order on screen is random, so the candidates are sorted before comparing. The texts in
    // the cases are already in sorted order, which lets the split list serve as the expected
    // value.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, splitCandidates(sel));
    // With two candidates, slots 2 and 3 must be empty: the shuffle may only mix the filled slots
    // at the front.
    for (size_t i = static_cast<size_t>(len); i < 4; ++i)
      EXPECT_EQ(fresh.main().question().answer_strs()[i], "");
  }
}

TEST_F(PlayQuestion, TheShuffleShowsEveryOrderOverManySeeds) {
  std::set<std::string> orders;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    PlayWorld fresh;
    // The seed is set before the stage is entered, so it governs the shuffle. Fixed seeds also
    // make the test give the same result on every run.
    fresh.g.world().random().seed(seed);
    auto rows = plainRows(4);
    rows[2].sel = "a,b,c";
    fresh.setStory(0, rows);
    fresh.enterStage(0);
    fresh.next();
    const auto& s = fresh.main().question().answer_strs();
    // The candidates are single letters, so joining them names an order without ambiguity, such as
    // "bca". Three candidates have 3 x 2 x 1 = 6 orders, and the set must end up with all of them.
    orders.insert(s[0] + s[1] + s[2]);
  }
  EXPECT_EQ(orders.size(), 6u);
}

TEST_F(PlayQuestion, AMissShowsTheSameOrderAgain) {
  story(6, {{3, "right,w1,w2,w3"}});
  nextUntilQuestion();
  // This is a copy, so it keeps the order from before the miss even if the question state is
  // written again.
  const auto order = w.main().question().answer_strs();
  w.answer("w2");
  EXPECT_EQ(w.play().mode, 1);
  EXPECT_EQ(w.play().question()->miss_count(), 1);
  EXPECT_EQ(w.main().question().answer_strs(), order);
  // Opening the list again checks the cells on screen too, not only the stored order.
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w.text("prefabAnswerSelectBase/anim/base/cells/text" + std::to_string(i)),
              order[static_cast<size_t>(i)]);
}

TEST_F(PlayQuestion, MissesAddUpAcrossQuestionsToTheGameOver) {
  story(12, {{3, "r,w"}, {6, "r,w"}, {9, "r,w"}});
  for (int q = 0; q < 3; ++q) {
    nextUntilQuestion();
    w.answer("w");
    EXPECT_EQ(w.play().question()->miss_count(), q + 1);
    // After the first two misses the question is still open and must be answered before the story
    // goes on. The third miss ends the game, so no right answer follows it.
    if (q < 2) {
      EXPECT_EQ(w.main().change_state, 0);
      w.answer("r");
    }
  }
  EXPECT_TRUE(w.play().question()->gameover());
  // The change is first seen as a request, and only settling the world makes it the current state.
  EXPECT_EQ(w.main().change_state, M::STATE_GAMEOVER);
  w.settle();
  EXPECT_EQ(w.main().main_state, M::STATE_GAMEOVER);
}

TEST_F(PlayQuestion, SettingsPressedInTheSameTickAsNextOpensAndTheStepIsStillTaken) {
  story(5, {});
  // One code goes in through putCode and the other is written into input slot 1 by hand, so both
  // are waiting when the single frame runs.
  w.g.putCode(INPUT_BUTTON_CONFIG);
  w.g.input().input_status[1] = INPUT_BUTTON_NEXT;
  w.g.run().frame();
  EXPECT_TRUE(w.main().config_flag);
  EXPECT_EQ(w.play().content_step, 1);
}

TEST_F(PlayQuestion, RowsTheAnswerStateCannotHoldAreMendedWithOneLogLineEach) {
  // Cleared before the story is set, so the lines counted below come from these rows alone.
  w.g.log().clear();
  story(8, {{2, "only"}, {5, "r,w1,w2,w3,w4,w5"}});
  const auto& lines = w.g.log().lines();
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.find("ordinary row") != std::string::npos; }),
            1);
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.find("first four") != std::string::npos; }),
      1);
  EXPECT_FALSE(w.play().content_stop[2]);
  // Four presses show rows 1 to 4, and the question on row 5 opens with the last of them. Had row
  // 2 been asked, the count would have been 1.
  EXPECT_EQ(nextUntilQuestion(), 4) << "row 2 was read as an ordinary row";
  EXPECT_EQ(w.main().question().answer_strs_len(), 4);
  std::vector<std::string> shown(w.main().question().answer_strs().begin(),
                                 w.main().question().answer_strs().end());
  std::sort(shown.begin(), shown.end());
  // Six candidates were given and the first four kept, so the right one, which stands first, is
  // always among them.
  EXPECT_EQ(shown, (std::vector<std::string>{"r", "w1", "w2", "w3"}));
  w.answer("r");
  EXPECT_EQ(w.play().content_step, 5);
}

// Adds the way to a hint for a player who is not sent to the review check: the hint check, four
// waiting popups, then the hint itself. The popups come one after another, so the helper must
// start from an open question with no popup in the way. Its assertions end only the helper, so a
// caller that wants to stop with it has to check for fatal failures itself.
class PlayHint : public PlayQuestion {
 protected:
  void openHintChainToTheHint() {
    w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_HINT");
    ASSERT_TRUE(w.main().hint_check_flag);
    w.tap("prefabHintCheckBase/anim/base/INPUT_BUTTON_OK");
    // The first and third waiting popups have timers, and their OK is pressed only once the timer
    // stands at 1. The exact comparison needs the timer to stop on 1.0 and not run past it.
    ASSERT_TRUE(w.g.run().until([&] { return w.main().hint_wait0_timer == 1.0f; }, 600));
    w.tap("prefabHintWait0Base/anim/base/INPUT_BUTTON_OK");
    w.tap("prefabHintWait1Base/anim/base/INPUT_BUTTON_OK");
    ASSERT_TRUE(w.g.run().until([&] { return w.main().hint_wait2_timer == 1.0f; }, 600));
    w.tap("prefabHintWait2Base/anim/base/INPUT_BUTTON_OK");
    w.tap("prefabHintWait3Base/anim/base/INPUT_BUTTON_OK");
    ASSERT_TRUE(w.main().hint_flag);
  }
  std::string hintShown() { return w.text("prefabHintBase/anim/base/hint_text"); }
};

TEST_F(PlayHint, TheHintButtonOpensTheReviewCheckUntilThePlayerHasReviewed) {
  story(6, {{3, "r,w"}});
  nextUntilQuestion();
  w.main().data_hint_look_count = 1;  // REVIEW_TO_HINT_COUNT is 1 in the shipped file
  w.main().data_is_review = 0;
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_HINT");
  EXPECT_TRUE(w.main().review_check_flag);
  // Accepting the review check marks the player as reviewed, opens the link and shows the hint at
  // once, without the waiting popups. The look count rises from 1 to 2 as for any other hint.
  w.tap("prefabReviewCheckBase/anim/base/INPUT_BUTTON_OK");
  EXPECT_EQ(w.main().data_is_review, 1);
  EXPECT_EQ(w.g.services().links.count("open "), 1u);
  EXPECT_TRUE(w.main().hint_flag);
  EXPECT_EQ(w.main().data_hint_look_count, 2);
  w.tap("prefabHintBase/anim/base/INPUT_BUTTON_CLOSE");
  // Reviewed: the waiting chain from now on.
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_HINT");
  EXPECT_TRUE(w.main().hint_check_flag);
  EXPECT_FALSE(w.main().review_check_flag);
}

TEST_F(PlayHint, TheWaitingChainLeadsToAHintAndCountsIt) {
  story(6, {{3, "r,w"}});
  nextUntilQuestion();
  w.main().data_hint_look_count = 0;  // below REVIEW_TO_HINT_COUNT: no review check yet
  const int32_t before = w.main().data_hint_count[0];
  openHintChainToTheHint();
  EXPECT_EQ(w.main().data_hint_look_count, 1);
  // The stage's counter runs through 0, 1 and 2 and then starts again, so a value of 2 before the
  // hint becomes 0.
  EXPECT_EQ(w.main().data_hint_count[0], (before + 1) % 3);
  // With one wrong candidate there is only one thing to name, whatever the counter's value.
  EXPECT_EQ(hintShown(), "「w」ではありません");
}

// The counters come back from the store as they were saved, and a damaged store may hold
// anything up to the largest stored number: a hint taken then must not step past it (a signed
// overflow, which wrapped the count below zero and saved it so).
TEST_F(PlayHint, CountersAtTheLargestStoredNumberTakeOneMoreHint) {
  story(6, {{3, "r,w"}});
  nextUntilQuestion();
  // Without this the huge look count would bring up the review check, and the waiting chain would
  // never open.
  w.main().data_is_review = 1;
  w.main().data_hint_look_count = std::numeric_limits<int32_t>::max();
  w.main().data_hint_count[0] = std::numeric_limits<int32_t>::max();
  ASSERT_NO_FATAL_FAILURE(openHintChainToTheHint());
  // The look count stays at its largest value instead of growing.
  EXPECT_EQ(w.main().data_hint_look_count, std::numeric_limits<int32_t>::max());
  // A plain remainder would not give this: 2147483647 leaves 1 when divided by 3, and one more
  // makes 2. Zero shows that a count beyond the three goes back to the start.
  EXPECT_EQ(w.main().data_hint_count[0], 0) << "past the last of the three: back to the first";
  EXPECT_EQ(hintShown(), "「w」ではありません");
}

TEST_F(PlayHint, ThreeHintsOnOneQuestionNameThreeDifferentWrongCandidates) {
  story(6, {{3, "r,w1,w2,w3"}});
  nextUntilQuestion();
  // The look count grows with the first hint, so an unreviewed player would meet the review check
  // on a later one.
  w.main().data_is_review = 1;
  std::set<std::string> named;
  for (int i = 0; i < 3; ++i) {
    openHintChainToTheHint();
    // A repeated hint would add nothing to the set, so its final size of 3 proves that w1, w2 and
    // w3 were each named once.
    named.insert(hintShown());
    EXPECT_EQ(hintShown().find("「r」"), std::string::npos) << "never the right one";
    w.tap("prefabHintBase/anim/base/INPUT_BUTTON_CLOSE");
  }
  EXPECT_EQ(named.size(), 3u);
}

// The answer select's cell showing `candidate`, and how opaque it is drawn.
float cellAlpha(PlayWorld& w, const std::string& candidate) {
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    // The shuffle decides which cell holds a candidate, so the cell is found by its text, and the
    // button with the same number gives the alpha.
    if (w.text("prefabAnswerSelectBase/anim/base/cells/text" + n) != candidate) continue;
    kaiwa::GameObject* cell =
        w.find("prefabAnswerSelectBase/anim/base/cells/INPUT_BUTTON_CELL_" + n);
    return cell ? cell->alpha() : -1.0f;
  }
  // A candidate that is in none of the four cells gives -1, which differs from the 1.0 of a fully
  // opaque cell.
  return -1.0f;
}

TEST_F(PlayHint, TheCandidateAHintRulesOutIsGreyedInTheListAndStillPicked) {
  story(8, {{3, "r,w1,w2"}, {6, "s,x"}});
  nextUntilQuestion();
  w.main().data_is_review = 1;
  openHintChainToTheHint();
  const std::string named = hintShown();
  w.tap("prefabHintBase/anim/base/INPUT_BUTTON_CLOSE");
  // Which wrong candidate is named depends on the counter, so the test reads it from the hint's
  // text instead of assuming one.
  const std::string ruled_out = named.find("w1") != std::string::npos ? "w1" : "w2";
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER");
  ASSERT_TRUE(w.main().answer_select_flag);
  EXPECT_LT(cellAlpha(w, ruled_out), 1.0f);
  EXPECT_FLOAT_EQ(cellAlpha(w, "r"), 1.0f);
  EXPECT_FLOAT_EQ(cellAlpha(w, ruled_out == "w1" ? "w2" : "w1"), 1.0f);
  // The list was opened only to look at it. Closing it returns to the play screen, where answering
  // begins with the answer button.
  w.tap("prefabAnswerSelectBase/anim/base/INPUT_BUTTON_CLOSE");
  w.answer("r");
  nextUntilQuestion();
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER");
  EXPECT_FLOAT_EQ(cellAlpha(w, "x"), 1.0f) << "the next question starts with nothing ruled out";
}

TEST_F(PlayHint, TheAuthorsHintOfTheRowIsShownAndRulesNothingOut) {
  story(6, {{3, "r,w"}});
  // The hint is stored by stage and row, here stage 0 and the question's row 3. It is set after
  // the stage was entered and still appears, so the text is looked up later than that.
  w.g.data().DATA_HINTS[0][3] = "朝の話を思い出して";
  nextUntilQuestion();
  w.main().data_is_review = 1;
  openHintChainToTheHint();
  EXPECT_EQ(hintShown(), "朝の話を思い出して");
  w.tap("prefabHintBase/anim/base/INPUT_BUTTON_CLOSE");
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_ANSWER");
  // The hint names no candidate, so even the only wrong one stays fully opaque.
  EXPECT_FLOAT_EQ(cellAlpha(w, "w"), 1.0f);
}

}  // namespace
}  // namespace kaiwa::game::testing
