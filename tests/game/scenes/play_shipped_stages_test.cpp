// Every stage of the shipped data file read to its ending by taps on the real buttons, each
// question answered right at once, and the placement steps counted on the way.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/data_tables.h"
#include "game/scenes/play_world.h"

namespace kaiwa::game::testing {
namespace {

using M = MainProcessCode;

TEST(PlayShippedStages, EveryStageReadsToItsEnding) {
  PlayWorld w;
  for (int stage = 0; stage < M::kStageCount; ++stage) {
    SCOPED_TRACE(stage + 1);
    w.enterStage(stage);
    int questions = 0;
    // The cap of 600 presses only bounds the loop: a stage that never asks for its ending leaves
    // change_state at 0 and fails the checks below instead of running forever.
    for (int press = 0; press < 600 && w.main().change_state == 0; ++press) {
      if (w.play().mode == 1) {
        // Mode 1 is handled through the answer overlays. answer() closes the next panel and waits
        // out the scroll itself, so this branch needs no wait of its own.
        w.answer(w.main().question().success_answer_str());
        ++questions;
      } else {
        w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
        ASSERT_TRUE(w.g.run().until([&] { return !w.play().content_scroll; }, 600));
      }
      // A failed ASSERT inside answer() or tap() returns from that helper alone, so the loop has
      // to look for it here or it would go on pressing.
      if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(w.main().change_state, M::STATE_ENDING);
    // The last press asks for the ending instead of taking a step, so the step stays on the last
    // row: with 8 rows it would end at 7.
    EXPECT_EQ(w.play().content_step, w.play().content_max - 1);
    EXPECT_GE(questions, 1);
    EXPECT_EQ(w.play().question()->miss_count(), 0);
    w.settle();
    EXPECT_EQ(w.main().data_clear[static_cast<size_t>(stage)], 1);
  }
}

TEST(PlayPlacement, TheStepCountCreatesRequestsAndShowsOnItsSchedule) {
  PlayWorld w;
  w.g.data().INTERSTITIAL_COUNT_FROM_TAPJOY = 3;
  w.main().interstitial_count_from_tapjoy = 0;
  w.g.services().placements.connected = true;
  w.g.services().placements.content_ready = true;
  w.setStory(0, plainRows(8));
  w.enterStage(0);
  // Lines logged while entering the stage must not reach the exact counts below.
  w.g.log().clear();
  auto count = [&](const std::string& line) {
    const auto& l = w.g.log().lines();
    return std::count(l.begin(), l.end(), line);
  };
  // With the tunable at 3 the counter wraps on the third step: 1, 2, then 0 instead of 3, then 1
  // again.
  const std::vector<int32_t> counts = {1, 2, 0, 1};
  for (size_t step = 0; step < counts.size(); ++step) {
    w.next();
    EXPECT_EQ(w.main().interstitial_count_from_tapjoy, counts[step]) << "step " << step + 1;
  }
  EXPECT_EQ(count("+++++++ tapjoy create placement ok!"), 1);
  EXPECT_EQ(count("+++++++ tapjoy create placement error..."), 1) << "step 4 finds it made";
  EXPECT_EQ(count("+++++++ tapjoy is connected ok!"), 2);
  EXPECT_EQ(count("+++++++ tapjoy is content ready ok!"), 1);
  EXPECT_EQ(w.g.services().placements.count("show LevelFinish"), 1u);
}

}  // namespace
}  // namespace kaiwa::game::testing
