// The ending and game-over scenes on a headless world: the clear saved on entry, the one
// completion report, the pages with their popups, and the way back into play.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "game/scenes/ending_code.h"
#include "game/scenes/play_world.h"

namespace kaiwa::game::testing {
namespace {

using M = MainProcessCode;

// Takes a headless world straight into the ending or game-over state and reads back what the scene
// saved, logged, showed and asked for next. A test sets up the clears and the report flag, calls
// enter, and then turns the pages with next, whose button path depends on the page number. The
// last page only requests the play state, so a test that looks at the restarted stage has to
// settle the world once more.
class EndingAndGameover : public ::testing::Test {
 protected:
  // The stage is chosen before the state change is requested, so the new scene starts with the
  // right one. A failed assertion here leaves only this helper, not the test that called it.
  void enter(int32_t state, int32_t stage) {
    w.main().selected_stage = stage;
    w.main().setChangeState(state, 0);
    w.settle();
    ASSERT_EQ(w.main().main_state, state);
  }
  size_t lines(const std::string& text) {
    const auto& l = w.g.log().lines();
    return static_cast<size_t>(std::count(l.begin(), l.end(), text));
  }
  void next(const std::string& screen, int page) {
    w.tap(screen + "/anim/base/page" + std::to_string(page) + "/INPUT_BUTTON_NEXT");
  }
  PlayWorld w;
};

// Whom the player talked to: the play header names them and the ending thanks in their words,
// beside their face; without the optional members the templates' own words stand.
TEST_F(EndingAndGameover, TheContactNamesTheChatAndThanksAtTheEndingBesideTheirFace) {
  std::vector<StoryRow> rows = plainRows(3);
  rows[0].side = "1";
  rows[0].face = "3";
  // Row 0 is put on the player's side with face 3, so the first row on the contact's side is row
  // 1. That is why face 5 is the one expected below.
  rows[1].face = "5";
  w.setStory(2, rows);
  w.setStory(4, rows);
  w.g.data().DATA_CONTACTS[2] = "ミナ";
  w.g.data().DATA_THANKS[2] = "助かったよ、ありがとう！";
  w.g.data().DATA_CONTACTS[4].reset();
  w.g.data().DATA_THANKS[4].reset();
  const std::string thanks = "prefabEndingBase/anim/base/page1/card/thanks";
  // The template's own words are captured from a real ending of stage 4, whose optional texts were
  // reset just above. This has to run after the reset and before the loop that compares against
  // it.
  const std::string template_thanks = [&] {
    enter(M::STATE_ENDING, 4);
    return w.text(thanks);
  }();
  // Stage 4 comes after stage 2, so a name or thanks left over from stage 2 would show up as a
  // mismatch.
  for (int32_t stage : {2, 4}) {
    w.enterStage(stage);
    EXPECT_EQ(w.text("prefabPlayBase/anim/base/title"), stage == 2 ? "ミナ" : "相談チャット");
    enter(M::STATE_ENDING, stage);
    EXPECT_EQ(w.text(thanks), stage == 2 ? "助かったよ、ありがとう！" : template_thanks);
    kaiwa::GameObject* face = w.find("prefabEndingBase/anim/base/page1/card/face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getComponent<kaiwa::RawImage>()->texture, w.main().faceTexture(5))
        << "the face of the first row on the contact's side";
  }
}

TEST_F(EndingAndGameover, TheEndingMarksOnlyItsStageClearedAndSavesBeforeAnyPress) {
  w.main().data_clear.fill(0);
  enter(M::STATE_ENDING, 2);
  EXPECT_EQ(w.main().data_clear, (std::array<int32_t, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(w.g.store().getInt("data_clear[2]"), 1);
  // Nothing has been pressed yet, so an empty write queue means that entering the scene was enough
  // to save the clear.
  EXPECT_EQ(w.g.store().pendingWrites(), 0u);
  EXPECT_EQ(w.main().data_send_cpe, 0);
  EXPECT_TRUE(w.main().trap_flag) << "the first page comes with a popup";
  EXPECT_TRUE(w.active("prefabEndingBase/anim/base/page0"));
  EXPECT_FALSE(w.active("prefabEndingBase/anim/base/page1"));
}

TEST_F(EndingAndGameover, TheLastClearReportsTheCompletionOnceAndLaterEndingsSendNothing) {
  // Only stage 4 is still open, so its ending is the one that makes all eight clear.
  w.main().data_clear = {1, 1, 1, 1, 0, 1, 1, 1};
  w.main().data_send_cpe = 0;
  w.g.log().clear();
  enter(M::STATE_ENDING, 4);
  EXPECT_EQ(lines("### adbrix rm send!"), 1u);
  EXPECT_EQ(w.g.services().placements.count("actionComplete"), 1u);
  EXPECT_EQ(w.main().data_send_cpe, 1);
  EXPECT_EQ(w.g.store().getInt("data_send_cpe"), 1);
  EXPECT_EQ(w.g.store().pendingWrites(), 0u);
  // All stages are clear again here, but the report flag is already 1, so both counts must stay
  // where they were.
  enter(M::STATE_ENDING, 0);
  EXPECT_EQ(lines("### adbrix rm send!"), 1u);
  EXPECT_EQ(w.g.services().placements.count("actionComplete"), 1u);
}

TEST_F(EndingAndGameover, AReplayedStageReportsWhileTheReportIsStillOwed) {
  w.main().data_clear.fill(1);  // as after the title's gesture
  w.main().data_send_cpe = 0;
  // This ending changes no clear flag, since all eight are already set. The report depends on the
  // flag still being 0, not on a stage becoming clear just now.
  enter(M::STATE_ENDING, 6);
  EXPECT_EQ(w.main().data_send_cpe, 1);
}

class EndingPages : public EndingAndGameover,
                    public ::testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(EndingPages, TheEndingTurnsItsPageWithAFreshPopupAndLeadsToTheNextStage) {
  {
    const auto [stage, following] = GetParam();
    enter(M::STATE_ENDING, stage);
    // Taken while the popup of page 0 is open, so the page turn must raise the count by exactly
    // one.
    const int32_t traps = w.main().trap_count;
    next("prefabEndingBase", 0);
    EXPECT_TRUE(w.active("prefabEndingBase/anim/base/page1"));
    EXPECT_TRUE(w.main().trap_flag);
    EXPECT_EQ(w.main().trap_count, traps + 1) << "one popup closed, the next opened";
    next("prefabEndingBase", 1);
    EXPECT_FALSE(w.main().trap_flag);
    EXPECT_EQ(w.main().selected_stage, following);
    // The change is still pending at this point, because the world has not been settled since the
    // press.
    EXPECT_EQ(w.main().change_state, M::STATE_PLAY);
  }
}

// Stage 2 shows the plain step to the next stage, and 7 the wrap from the last of eight back to 0.
INSTANTIATE_TEST_SUITE_P(StageThreeAndTheLast, EndingPages,
                         ::testing::Values(std::pair<int32_t, int32_t>{2, 3},
                                           std::pair<int32_t, int32_t>{7, 0}));

TEST_F(EndingAndGameover, TheGameOverRestartsTheSameStageFreshAndSavesNothing) {
  w.setStory(3, plainRows(5));
  w.main().data_clear.fill(0);
  enter(M::STATE_GAMEOVER, 3);
  EXPECT_TRUE(w.main().trap_flag);
  next("prefabGameoverBase", 0);
  EXPECT_TRUE(w.active("prefabGameoverBase/anim/base/page1"));
  next("prefabGameoverBase", 1);
  EXPECT_EQ(w.main().change_state, M::STATE_PLAY);
  // Settling carries out the requested change, so the checks below read the restarted play scene
  // and not the one before the game over.
  w.settle();
  EXPECT_EQ(w.main().selected_stage, 3);
  EXPECT_EQ(w.play().question()->miss_count(), 0);
  EXPECT_FALSE(w.play().question()->gameover());
  EXPECT_EQ(w.play().content_step, 0);
  EXPECT_EQ(w.main().data_clear[3], 0);
}

}  // namespace
}  // namespace kaiwa::game::testing
