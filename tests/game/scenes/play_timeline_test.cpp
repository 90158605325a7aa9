// The play scene's timeline on a headless world: the rows it builds and where, what is shown,
// how the content grows and scrolls, and how far the player may drag it back.

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/input/scroll_view.h"
#include "game/scenes/play_world.h"

namespace kaiwa::game::testing {
namespace {

using M = MainProcessCode;

// Reads row positions and visibility through the scene's handles. A handle or path that resolves
// to nothing gives 1e9 or false, so a lost object shows up as a failed comparison and not as a
// null dereference.
class PlayTimeline : public ::testing::Test {
 protected:
  kaiwa::GameObject* timeline() {
    return w.find("prefabPlayBase/" + std::string(PlayCode::kTimelinePath));
  }
  float y(const kaiwa::Handle<kaiwa::GameObject>& h) {
    return h.get() ? h.get()->localPosition().y : 1e9f;
  }
  bool shown(const kaiwa::Handle<kaiwa::GameObject>& h) { return h.get() && h.get()->activeSelf(); }
  float contentY() {
    kaiwa::GameObject* t = timeline();
    return t ? t->localPosition().y : 1e9f;
  }
  float x(const kaiwa::Handle<kaiwa::GameObject>& h) {
    return h.get() ? h.get()->localPosition().x : 1e9f;
  }
  PlayWorld w;
};

TEST_F(PlayTimeline, FiveRowsAreLaidOutOneStepApartWithOnlyTheFirstShown) {
  w.setStory(0, plainRows(5));
  w.enterStage(0);
  PlayCode& p = w.play();
  ASSERT_EQ(p.content_max, 5);
  for (int c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    // Positions are local to the timeline. Row 2, for example, has its face at -180 - 180 = -360
    // and its message 60 lower, at -420.
    EXPECT_FLOAT_EQ(y(p.contentObjectFace[c]), -180.0f - 90.0f * static_cast<float>(c));
    EXPECT_FLOAT_EQ(y(p.contentObjectMes[c]), -240.0f - 90.0f * static_cast<float>(c));
    EXPECT_EQ(shown(p.contentObjectFace[c]), c == 0);
    EXPECT_EQ(shown(p.contentObjectMes[c]), c == 0);
    kaiwa::GameObject* face = p.contentObjectFace[c].get();
    EXPECT_EQ(face ? face->parent() : nullptr, timeline());
  }
  // The slot just past content_max stays empty, so no sixth row was built.
  EXPECT_EQ(p.contentObjectFace[5].get(), nullptr);
  EXPECT_FLOAT_EQ(p.content_height, 370.0f);
  EXPECT_FLOAT_EQ(contentY(), 0.0f);
}

TEST_F(PlayTimeline, EachStepShowsOneMoreRowGrowsTheContentAndScrollsItUpOneRow) {
  w.setStory(0, plainRows(5));
  w.enterStage(0);
  PlayCode& p = w.play();
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    w.next();
    EXPECT_EQ(p.content_step, k);
    // Each step adds one row of 90: after the fourth the height is 370 + 360 = 730, and the scroll
    // view has to carry the same figure.
    EXPECT_FLOAT_EQ(p.content_height, 370.0f + 90.0f * static_cast<float>(k));
    EXPECT_FLOAT_EQ(p.scrollView()->content_height, p.content_height);
    EXPECT_FLOAT_EQ(contentY(), 90.0f * static_cast<float>(k));
    // Earlier rows stay shown: after step k, rows 0 to k are visible and the later ones still
    // hidden.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(shown(p.contentObjectMes[c]), c <= k);
  }
}

TEST_F(PlayTimeline, TheScrollStartsAt12AndAHalfUnitsAFrameAndSpeedsUpByTheFrameTime) {
  w.setStory(0, plainRows(3));
  w.enterStage(0);
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  // The tap's release frame took the step; its scroll begins in the next frame.
  PlayCode& p = w.play();
  ASSERT_TRUE(p.content_scroll);
  float last = contentY();
  ASSERT_FLOAT_EQ(last, 0.0f);
  w.g.run().frame();
  const float first = contentY() - last;
  EXPECT_NEAR(first, 12.5f, 1e-4);
  last += first;
  w.g.run().frame();
  const float second = contentY() - last;
  // The second frame moves about 12.5 * (1 + 1/60) = 12.71 units. Comparing the ratio checks the
  // speed-up apart from the starting speed.
  EXPECT_NEAR(second / first, 1.0f + 1.0f / 60.0f, 1e-4);
  // The frame that reaches the target leaves the scroll running; the next one ends it.
  ASSERT_TRUE(w.g.run().until([&] { return contentY() >= 90.0f; }, 120)) << contentY();
  // Growing steps from 12.5 would pass 90 at about the seventh frame, near 92, so landing on
  // exactly 90 means the last step is cut to the target.
  EXPECT_FLOAT_EQ(contentY(), 90.0f);
  EXPECT_TRUE(p.content_scroll);
  w.g.run().frame();
  EXPECT_FALSE(p.content_scroll);
}

TEST_F(PlayTimeline, PressesDuringAScrollAreDropped) {
  w.setStory(0, plainRows(4));
  w.enterStage(0);
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");  // lands while it scrolls
  // Waiting for the scroll to end gives a press that was kept for later the chance to show up as a
  // second step.
  ASSERT_TRUE(w.g.run().until([&] { return !w.play().content_scroll; }, 600));
  EXPECT_EQ(w.play().content_step, 1);
}

TEST_F(PlayTimeline, ARowWithoutAMessageEndsTheStageThere) {
  std::vector<StoryRow> rows = plainRows(4);
  rows[2].mes = "";
  w.setStory(0, rows);
  w.enterStage(0);
  // Rows 0, 1 and 3 hold messages: three are counted and rows 0 to 2 built.
  PlayCode& p = w.play();
  // The length is the number of non-empty messages, not the index of the gap, while rows are built
  // from index 0 up. The message in row 3 therefore raises the count to 3 but its own row is not
  // built.
  EXPECT_EQ(p.content_max, 3);
  EXPECT_NE(p.contentObjectMes[2].get(), nullptr);
  EXPECT_EQ(p.contentObjectMes[3].get(), nullptr);
}

TEST_F(PlayTimeline, SideZeroSitsLeftAndAnyOtherValueRight) {
  std::vector<StoryRow> rows = plainRows(3);
  rows[0].side = "0";
  // Only "0" means left, so a value above it and one below it are both tried for the right side.
  rows[1].side = "2";
  rows[2].side = "-1";
  w.setStory(0, rows);
  w.enterStage(0);
  PlayCode& p = w.play();
  const float left = x(p.contentObjectFace[0]);
  EXPECT_LT(left, 0.0f);
  EXPECT_GT(x(p.contentObjectFace[1]), 0.0f);
  EXPECT_GT(x(p.contentObjectFace[2]), 0.0f);
  EXPECT_GT(x(p.contentObjectMes[1]), x(p.contentObjectMes[0]));
}

TEST_F(PlayTimeline, AStageWithoutMessagesEndsAtTheFirstNext) {
  w.setStory(0, {});
  w.enterStage(0);
  EXPECT_EQ(w.play().content_max, 0);
  // A plain tap is used because change_state holds the requested scene only while the change is
  // pending, and it is read straight after.
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  EXPECT_EQ(w.main().change_state, M::STATE_ENDING);
}

TEST_F(PlayTimeline, NRowsTakeNPressesToTheEnding) {
  w.setStory(0, plainRows(4));
  w.enterStage(0);
  // Row 0 is shown on entry, so three presses bring up rows 1 to 3 and the fourth finds no row
  // left.
  for (int i = 0; i < 3; ++i) w.next();
  EXPECT_EQ(w.main().change_state, 0);
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  EXPECT_EQ(w.main().change_state, M::STATE_ENDING);
}

TEST_F(PlayTimeline, ReenteringTheStageBuildsFreshEntries) {
  w.setStory(0, plainRows(3));
  w.enterStage(0);
  // The copied handle keeps pointing at the first visit's row, so it can tell whether that object
  // is gone after the second entry, even though the slot itself has been filled again.
  kaiwa::Handle<kaiwa::GameObject> old = w.play().contentObjectFace[0];
  w.next();
  w.enterStage(0);
  // One more frame runs before the old handle is read, so the old rows are not required to vanish
  // within enterStage() itself.
  w.g.run().frame();
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_NE(w.play().contentObjectFace[0].get(), nullptr);
  EXPECT_EQ(w.play().content_step, 0);
}

// Drags by screen pixels on the timeline's window.
class PlayTimelineDrag : public PlayTimeline {
 protected:
  // Presses, moves in ten equal parts with a frame after each, and lets go. drag(-300), for
  // instance, moves 30 pixels a frame, so the view sees a continuous drag and not one jump. The
  // two frames after the release let a snap back or leftover motion show before the caller reads
  // the position.
  void drag(float dy) {
    const kaiwa::Vec2 from{225.0f, 300.0f};
    w.g.run().press(from);
    w.g.run().frame();
    for (int i = 1; i <= 10; ++i) {
      w.g.run().move({from.x, from.y + dy * static_cast<float>(i) / 10.0f});
      w.g.run().frame();
    }
    w.g.run().release({from.x, from.y + dy});
    w.g.run().frames(2);
  }
  // Takes k steps, each waited to its end by next(). This relies on rows without questions, such
  // as those of plainRows(), and on more than k rows, or a press would ask for the ending.
  void readTo(int k) {
    for (int i = 0; i < k; ++i) w.next();
  }
};

TEST_F(PlayTimelineDrag, TheHistoryDragsBackToTheFirstRowAndNoFurtherForwardThanTheNewest) {
  w.setStory(0, plainRows(30));
  w.enterStage(0);
  readTo(20);
  const float newest = 90.0f * 20;
  ASSERT_FLOAT_EQ(contentY(), newest);
  drag(-300.0f);  // upward: past the newest row
  EXPECT_FLOAT_EQ(contentY(), newest) << "no snap back, no overshoot";
  drag(2000.0f);  // far down, toward the first row
  kaiwa::ScrollView* view = w.play().scrollView();
  const float oldest = contentY();
  // The drag has to go back well over three rows of 90, so that equality with minScroll() below is
  // not met by a view that hardly moved.
  EXPECT_LT(oldest, newest - 300.0f);
  EXPECT_FLOAT_EQ(oldest, view->minScroll());
  // The first row's face is inside the window there, near its top.
  const float face_top = oldest + w.play().STEP_TOP_POS + 40.0f;
  EXPECT_LE(face_top, view->viewportTop());
  // Together with the check above, this places the first row's face at most two row steps below
  // the window's top edge: the drag stops there and does not leave the window empty.
  EXPECT_GT(face_top, view->viewportTop() - 2.0f * PlayCode::STEP_LENGTH);
}

TEST_F(PlayTimelineDrag, TheNextPressAfterADragOnlyBringsTheNewestRowBack) {
  w.setStory(0, plainRows(30));
  w.enterStage(0);
  readTo(12);
  drag(400.0f);
  // The rest means something only if the drag really moved the timeline off the newest row at
  // 1080.
  ASSERT_LT(contentY(), 90.0f * 12);
  // This press is spent on scrolling back to 1080. The step count stays at 12, and only the
  // following press takes step 13, to 1170.
  w.next();
  EXPECT_EQ(w.play().content_step, 12) << "no step taken";
  EXPECT_FLOAT_EQ(contentY(), 90.0f * 12);
  w.next();
  EXPECT_EQ(w.play().content_step, 13);
  EXPECT_FLOAT_EQ(contentY(), 90.0f * 13);
}

TEST_F(PlayTimelineDrag, AShortTimelineDoesNotMove) {
  w.setStory(0, plainRows(30));
  w.enterStage(0);
  readTo(3);
  drag(300.0f);
  // After three steps the timeline rests at 3 * 90 = 270, and a drag toward older rows leaves it
  // there: so short a history has no range to scroll.
  EXPECT_FLOAT_EQ(contentY(), 270.0f);
}

TEST_F(PlayTimelineDrag, TheWheelScrollsTheHistoryWithinTheSameRange) {
  w.setStory(0, plainRows(30));
  w.enterStage(0);
  readTo(20);
  // The pointer is first put on the point where the drags begin, so that the wheel acts over the
  // timeline's window.
  w.g.run().move({225.0f, 300.0f});
  w.g.world().pointer().wheel(2.0f);
  w.g.run().frame();
  kaiwa::ScrollView* view = w.play().scrollView();
  // A positive wheel value goes back toward older rows, one wheel_step for each unit, so 2 lowers
  // the position by two steps.
  EXPECT_FLOAT_EQ(contentY(), 1800.0f - 2.0f * view->wheel_step);
  // Far more than is needed to return, so the position must stop at the newest row, 1800, and not
  // run past it.
  w.g.world().pointer().wheel(-100.0f);
  w.g.run().frame();
  EXPECT_FLOAT_EQ(contentY(), 1800.0f);
}

TEST_F(PlayTimelineDrag, AnOpenPanelKeepsTheTimelineStill) {
  w.setStory(0, plainRows(30));
  w.enterStage(0);
  readTo(20);
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_CONFIG");
  ASSERT_TRUE(w.main().config_flag);
  // The same 400-pixel drag moves the timeline when no panel is open, so an unchanged 1800 here is
  // the open panel's doing.
  drag(400.0f);
  EXPECT_FLOAT_EQ(contentY(), 1800.0f);
}

}  // namespace
}  // namespace kaiwa::game::testing
