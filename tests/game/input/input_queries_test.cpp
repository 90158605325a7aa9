// The five queries through which the game consumes input codes, and the UI button listener.

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/main_process_code.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/input/ui_button_input_listener_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using testing::GameWorld;

// Starts the whole game, then writes codes directly into InputCode's slots, so most queries are
// tested without going through pointer events.
class Queries : public ::testing::Test {
 protected:
  Queries() { g.start(); }
  void slots(int32_t a, int32_t b) { g.input().input_status = {a, b}; }
  std::array<int32_t, 2> slots() { return g.input().input_status; }
  GameWorld g;
};

// A match consumes the code, so asking again gives false. When both slots hold the code, a single
// call clears both, and one input cannot be acted on twice.
TEST_F(Queries, CheckInputClearsOnlyTheSlotsThatMatch) {
  slots(INPUT_BUTTON_OK, INPUT_BUTTON_CLOSE);
  EXPECT_TRUE(g.main().checkInput(INPUT_BUTTON_OK));
  EXPECT_EQ(slots(), (std::array<int32_t, 2>{INPUT_NULL, INPUT_BUTTON_CLOSE}));
  EXPECT_FALSE(g.main().checkInput(INPUT_BUTTON_OK));
  slots(INPUT_BUTTON_OK, INPUT_BUTTON_OK);
  EXPECT_TRUE(g.main().checkInput(INPUT_BUTTON_OK));
  EXPECT_EQ(slots(), (std::array<int32_t, 2>{INPUT_NULL, INPUT_NULL}));
}

TEST_F(Queries, CheckInputNotChangeNullLeavesTheSlotAsItWas) {
  slots(INPUT_NULL, INPUT_BUTTON_NEXT);
  EXPECT_TRUE(g.main().checkInputNotChangeNull(INPUT_BUTTON_NEXT));
  EXPECT_FALSE(g.main().checkInputNotChangeNull(INPUT_BUTTON_OK));
  EXPECT_EQ(slots(), (std::array<int32_t, 2>{INPUT_NULL, INPUT_BUTTON_NEXT}));
}

// The failed query for INPUT_BUTTON_UNDER must leave the press-start code in place, or the next
// query would not find it.
TEST_F(Queries, CheckDownInputConsumesThePressStartCode) {
  g.input().input_down_status = {INPUT_BUTTON_TOP, INPUT_NULL};
  EXPECT_FALSE(g.main().checkDownInput(INPUT_BUTTON_UNDER));
  EXPECT_TRUE(g.main().checkDownInput(INPUT_BUTTON_TOP));
  EXPECT_EQ(g.input().input_down_status[0], INPUT_NULL);
}

TEST_F(Queries, CheckCellInputGivesTheCellNumberWithinRangeWithoutClearing) {
  struct Case {
    int32_t slot0, slot1, cell;
  };
  // Offsets 0 to 64 from the cell base are valid; 65 and -1 give -1. With cells in both slots the
  // second wins, so 1 and 3 give 3, but a code that is no cell in the second slot leaves the first
  // slot's 1 standing.
  for (const Case& c :
       {Case{INPUT_BUTTON_CELL_ + 64, INPUT_NULL, 64},
        Case{INPUT_BUTTON_CELL_ + 65, INPUT_NULL, -1}, Case{INPUT_BUTTON_CELL_ - 1, INPUT_NULL, -1},
        Case{INPUT_BUTTON_CELL_, INPUT_NULL, 0},
        Case{INPUT_BUTTON_CELL_ + 1, INPUT_BUTTON_CELL_ + 3, 3},
        Case{INPUT_BUTTON_CELL_ + 1, INPUT_BUTTON_OK, 1}}) {
    slots(c.slot0, c.slot1);
    EXPECT_EQ(g.main().checkCellInput(), c.cell) << c.slot0 << " " << c.slot1;
    EXPECT_EQ(slots(), (std::array<int32_t, 2>{c.slot0, c.slot1}));
  }
}

TEST_F(Queries, AUserInterfaceButtonClickIsReportedOnceAndLogged) {
  kaiwa::GameObject& button = g.world().createRoot("uiButton");
  button.addComponent<UIButtonInputListenerCode>().code = 42;
  // -1 means no click is waiting. The click then stores the listener's 42, and the first query
  // that returns it resets it to -1.
  EXPECT_EQ(g.main().checkUIButtonInput(), -1);
  EXPECT_TRUE(g.world().send("uiButton", "UIButtonInputListener"));
  EXPECT_TRUE(g.log().contains("code is:42"));
  EXPECT_EQ(g.main().checkUIButtonInput(), 42);
  EXPECT_EQ(g.main().checkUIButtonInput(), -1);
}

TEST_F(Queries, ATapOnARealButtonReachesTheDispatcherInTheSameFrame) {
  g.main().showConfig();
  ASSERT_TRUE(g.tap("prefabConfigBase/anim/base/INPUT_BUTTON_CLOSE"));
  // No frame is run between the tap and this check, so the panel must have closed within the tap's
  // own frames.
  EXPECT_FALSE(g.main().config_flag);
}

// The panel has a collider of its own that catches presses missing its buttons. Press and release
// both land on it, yet the result is INPUT_UP and the panel stays open.
TEST_F(Queries, APressBesideAModalPanelsButtonsLandsOnThePanelItself) {
  g.main().showConfig();
  g.run().press({5.0f, 5.0f});
  g.run().frame();
  EXPECT_TRUE(g.input().hitObject2D.refersTo(g.main().objectConfigBase.get()));
  g.run().release({5.0f, 5.0f});
  g.run().frame();
  EXPECT_TRUE(g.main().config_flag);
  EXPECT_EQ(g.input().input_status[0], INPUT_UP);
}

}  // namespace
}  // namespace kaiwa::game
