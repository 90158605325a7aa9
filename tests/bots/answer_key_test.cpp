/*
 * Checks that the first candidate written in a story row is taken as the right answer, wherever it
 * stands among those shown, and that stage lists are parsed strictly. The fixture writes rows
 * straight into the story tables and then builds the key, which the tests only query.
 */
#include "bots/answer_key.h"

#include <gtest/gtest.h>

#include "bots/stage_list.h"
#include "game/data/data_tables.h"

namespace kaiwa::bots {
namespace {

class AnswerKeyOnTables : public ::testing::Test {
 protected:
  void SetUp() override {
    auto set = [&](int32_t stage, int32_t row, const char* sel) {
      // The table is one flat run of cells: STORY_TABLE_ROW is the number of cells in a row, so
      // row 3 has its candidates at 3 * STORY_TABLE_ROW + COLUMN_SEL.
      data.storyTable(stage)->set(
          static_cast<size_t>(row * game::DataCode::STORY_TABLE_ROW + game::DataCode::COLUMN_SEL),
          std::string_view(sel));
    };
    set(0, 3, "right,wrong,other");
    set(0, 7, "other,right,wrong");  // the same candidates, another right one
    set(1, 2, "alone");              // one candidate: an ordinary row
    set(1, 4, "a,b,c,d,e");          // five: played as the first four
    // Has to come after the rows are written, since the key is built from them.
    key.build(data);
  }
  game::DataCode data;
  AnswerKey key;
};

TEST_F(AnswerKeyOnTables, TheRightTextIsFoundWhateverTheOrderShown) {
  EXPECT_EQ(key.rightAnswer(0, {"wrong", "other", "right"}, 3), "right");
  EXPECT_EQ(key.rightAnswer(0, {"wrong", "other", "right"}, 7), "other");
  // "other" is missing from what is shown, so the row does not match and no answer is given.
  EXPECT_EQ(key.rightAnswer(0, {"wrong", "right"}, 3), std::nullopt);
  EXPECT_EQ(key.rightAnswer(2, {"wrong", "other", "right"}, 3), std::nullopt);
}

TEST_F(AnswerKeyOnTables, RowsOutsideTwoToFourCandidatesAreReadAsTheGamePlaysThem) {
  // Row 2 with its single candidate is no question, which leaves row 4 alone.
  ASSERT_EQ(key.questions(1).size(), 1u);
  EXPECT_EQ(key.questions(1)[0].row, 4);
  EXPECT_EQ(key.rightAnswer(1, {"d", "c", "b", "a"}, 4), "a");
}

TEST(StageList, ListsAndRangesInTheOrderWritten) {
  EXPECT_EQ(parseStageList("1-8").valueOr({}), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(parseStageList("3,1").valueOr({}), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(parseStageList("2-4,8").valueOr({}), (std::vector<int32_t>{2, 3, 4, 8}));
  // "4-2" is refused, not read backwards.
  for (const char* bad : {"", "0", "9", "4-2", "1,", "a", "1-", "-3", "1 2", "01-9"}) {
    const Result<std::vector<int32_t>> stages = parseStageList(bad);
    EXPECT_FALSE(stages) << bad;
    EXPECT_NE(stages.reason().find("is not a stage from 1 to 8"), std::string::npos)
        << stages.reason();
  }
}

}  // namespace
}  // namespace kaiwa::bots
