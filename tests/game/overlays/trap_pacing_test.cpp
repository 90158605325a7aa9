// The trap popup pacing on a headless world at the title: the worked example with the
// initial tunables, and each tunable at its edge. What reaches the advertising bridges is read
// from their log lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

#include "game/data/data_tables.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_world.h"

namespace kaiwa::game::testing {
namespace {

// A plain struct and not a fixture, so that the table of edge cases can build a fresh rig for each
// row, while TrapPacing inherits the same rig for the other tests.
struct TrapRig {
  TrapRig() {
    DataCode& d = w.g.data();
    // The numbers in the tests rest on these values: every fifth cycle is a centre one, the redraw
    // gives 0 or 1, every second ordinary close reloads the rectangle, and the popup waits half a
    // second.
    d.TRAP_CENTER_COUNT = 5;
    d.TRAP_CENTER_COUNT_RAND = 1;
    d.TRAP_REFLESH_COUNT = 2;
    d.TRAP_TIME = 0.5f;
    d.INTERSTITIAL_COUNT = 10;
    d.IGNORE_BANNER = 0;
    d.RECTANGLE_FROM_ADGEN = 0;
    // The loading scene has already drawn a trap_count by now, so the counters are put back to 0
    // to make the first cycle a known one.
    main().trap_count = 0;
    main().trap_reflesh_count = 0;
    main().interstitial_count = 0;
  }
  MainProcessCode& main() { return w.main(); }
  // Counts whole lines equal to the text, so "### rectangle hide 1" does not also count a longer
  // line that begins the same way.
  size_t lines(const std::string& text) {
    const auto& l = w.g.log().lines();
    return static_cast<size_t>(std::count(l.begin(), l.end(), text));
  }
  // Calling rfind with position 0 only tries the very start of the line, which makes it a
  // starts-with test.
  size_t linesStarting(const std::string& prefix) {
    const auto& l = w.g.log().lines();
    return static_cast<size_t>(std::count_if(
        l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  // One popup cycle as a panel opens and closes it; a centre popup is closed with its button.
  // Returns whether it was a centre cycle; `opened` runs right after the opening.
  bool cycle(const std::function<void()>& opened = {}) {
    // showTrap() settles which kind of cycle this is; trap_center_flag can be read only after it.
    main().showTrap();
    if (opened) opened();
    // An ordinary cycle is closed here with hideTrap(). A centre cycle ends through its own
    // button, which has to lower both flags by itself, so hideTrap() is not called for it.
    if (!main().trap_center_flag) {
      main().hideTrap();
      return false;
    }
    EXPECT_FALSE(w.active("prefabTrapCenterBase")) << "shown only after the delay";
    // The limit of 120 frames leaves ample room for the half-second delay, which is about 30
    // frames at 60 a second.
    EXPECT_TRUE(w.g.run().until([&] { return w.active("prefabTrapCenterBase"); }, 120));
    w.tap("prefabTrapCenterBase/anim/base/INPUT_BUTTON_AD_CLOSE");
    EXPECT_FALSE(main().trap_center_flag);
    EXPECT_FALSE(main().trap_flag);
    return true;
  }
  PlayWorld w;
};

class TrapPacing : public ::testing::Test, public TrapRig {};

TEST_F(TrapPacing, TheWorkedExampleOfSixCyclesHolds) {
  struct Row {
    bool centre;
    int32_t interstitial_after_open;
    const char* close_line;    // the rectangle line that marks this close
    int32_t trap_after_close;  // -1: drawn, 0 or 1
  };
  // In the last column -2 stands for one more than the number drawn in the row before. The count
  // climbs from 0 to 4 over four ordinary cycles, so the fifth is the centre one. That cycle
  // leaves the interstitial count at 4, and it does not disturb the alternation of hide and
  // destroy, which goes on with a hide in row six.
  const Row rows[] = {
      {false, 1, "### rectangle hide 1", 1},    {false, 2, "### rectangle destroy 1", 2},
      {false, 3, "### rectangle hide 1", 3},    {false, 4, "### rectangle destroy 1", 4},
      {true, 4, "### rectangle destroy 0", -1}, {false, 5, "### rectangle hide 1", -2},
  };
  int32_t drawn = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i + 1);
    const Row& r = rows[i];
    // Cleared for each row, so that every count of 1 below belongs to this cycle alone.
    w.g.log().clear();
    int32_t interstitial = -1;
    // The callback reads the counter between opening and closing, since the table gives its value
    // right after the opening.
    EXPECT_EQ(cycle([&] { interstitial = main().interstitial_count; }), r.centre);
    EXPECT_EQ(interstitial, r.interstitial_after_open);
    EXPECT_EQ(lines(r.close_line), 1u);
    EXPECT_EQ(lines("### banner hide"), 1u);
    EXPECT_EQ(lines("### banner show"), 1u);
    if (r.trap_after_close == -1) {
      drawn = main().trap_count;
      EXPECT_TRUE(drawn == 0 || drawn == 1) << drawn;
    } else if (r.trap_after_close == -2) {
      // A draw of 0 leads to 1 here and a draw of 1 leads to 2.
      EXPECT_EQ(main().trap_count, drawn + 1);
    } else {
      EXPECT_EQ(main().trap_count, r.trap_after_close);
    }
  }
}

// Every close of a centre popup draws the count afresh over the whole range, both ends
// included; the draw after the popup is the same as the loading scene's.
TEST_F(TrapPacing, EachCentrePopupRedrawsTheCountOverItsWholeRange) {
  w.g.data().TRAP_CENTER_COUNT = 1;  // every cycle is a centre cycle
  for (const int32_t most : {0, 2}) {
    SCOPED_TRACE(most);
    w.g.data().TRAP_CENTER_COUNT_RAND = most;
    std::set<int32_t> drawn;
    // If the draw is even, 40 rounds miss one of three values less than once in a million runs, so
    // the check on the whole range is steady.
    for (int i = 0; i < 40; ++i) {
      main().trap_count = 0;
      ASSERT_TRUE(cycle());
      drawn.insert(main().trap_count);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Comparing whole sets catches both faults: a value that never comes up and one outside 0 to
    // most.
    std::set<int32_t> every;
    for (int32_t n = 0; n <= most; ++n) every.insert(n);
    EXPECT_EQ(drawn, every);
  }
}

TEST_F(TrapPacing, TheInterstitialComesOnEveryTenthOrdinaryCycle) {
  // A limit of 1000 keeps all 30 cycles ordinary. The interstitial then comes on cycles 10, 20 and
  // 30, and the counter is back at 0 after the last.
  w.g.data().TRAP_CENTER_COUNT = 1000;
  w.g.log().clear();
  for (int i = 0; i < 30; ++i) cycle();
  EXPECT_EQ(lines("### interstitial show"), 3u);
  EXPECT_EQ(main().interstitial_count, 0);
}

// Each row changes some tunables of a fresh rig, runs six cycles and checks the log and the
// counters. A row that leaves TRAP_CENTER_COUNT at 5 therefore meets one centre cycle, the fifth,
// and one ordinary cycle after it.
TEST_F(TrapPacing, EveryTunableAtItsEdge) {
  struct Case {
    const char* name;
    std::function<void(DataCode&)> set;
    // Runs after the six cycles; centres is how many of them were centre cycles.
    std::function<void(TrapRig&, int centres)> check;
  };
  const Case cases[] = {
      {"TRAP_CENTER_COUNT 1: every cycle is a centre cycle",
       [](DataCode& d) { d.TRAP_CENTER_COUNT = 1; },
       [](TrapRig& t, int centres) {
         EXPECT_EQ(centres, 6);
         EXPECT_EQ(t.lines("### rectangle show 1"), 0u);
         EXPECT_EQ(t.linesStarting("### interstitial show"), 0u);
       }},
      {"TRAP_CENTER_COUNT 0 acts as 1", [](DataCode& d) { d.TRAP_CENTER_COUNT = 0; },
       [](TrapRig&, int centres) { EXPECT_EQ(centres, 6); }},
      {"INTERSTITIAL_COUNT 1: every ordinary cycle asks for the interstitial",
       [](DataCode& d) {
         // Raised so that none of the six cycles is a centre one, which would not count towards
         // the interstitial.
         d.TRAP_CENTER_COUNT = 1000;
         d.INTERSTITIAL_COUNT = 1;
       },
       [](TrapRig& t, int) {
         EXPECT_EQ(t.lines("### interstitial show"), 6u);
         EXPECT_EQ(t.main().interstitial_count, 0);
       }},
      {"TRAP_REFLESH_COUNT 1: every ordinary close reloads",
       [](DataCode& d) {
         d.TRAP_CENTER_COUNT = 1000;
         d.TRAP_REFLESH_COUNT = 1;
       },
       [](TrapRig& t, int) {
         // A reload is a destroy and a new init, so both lines appear once for each of the six
         // closes.
         EXPECT_EQ(t.lines("### rectangle destroy 1"), 6u);
         EXPECT_EQ(t.lines("### rectangle init 1"), 6u);
       }},
      {"TRAP_CENTER_COUNT_RAND 0: four ordinary cycles between centre popups",
       [](DataCode& d) { d.TRAP_CENTER_COUNT_RAND = 0; },
       [](TrapRig& t, int centres) {
         // The count runs 0, 1, 2, 3, 4; the fifth cycle is the centre one and draws 0, and the
         // sixth brings the count to 1.
         EXPECT_EQ(centres, 1);
         EXPECT_EQ(t.main().trap_count, 1) << "restarted at 0, then one ordinary cycle";
       }},
      {"IGNORE_BANNER: no rectangle and no banner coming back; the centre still opens",
       [](DataCode& d) { d.IGNORE_BANNER = 1; },
       [](TrapRig& t, int centres) {
         EXPECT_EQ(centres, 1);
         EXPECT_EQ(t.linesStarting("### rectangle show"), 0u);
         EXPECT_EQ(t.lines("### banner show"), 0u);
         EXPECT_EQ(t.lines("### banner hide"), 6u);
         EXPECT_EQ(t.lines("### rectangle destroy 0"), 1u);
         // Of the five ordinary closes, the second and the fourth reload. The centre popup
         // accounts for the separate "destroy 0" line.
         EXPECT_EQ(t.lines("### rectangle destroy 1"), 2u);
       }},
      {"RECTANGLE_FROM_ADGEN: no rectangle message at all; the counters run",
       [](DataCode& d) { d.RECTANGLE_FROM_ADGEN = 1; },
       [](TrapRig& t, int centres) {
         EXPECT_EQ(centres, 1);
         EXPECT_EQ(t.linesStarting("### rectangle"), 0u);
         EXPECT_EQ(t.lines("### banner show"), 6u);
         // The fifth cycle draws 0 or 1 and the sixth adds one, so the count ends at 1 or 2.
         EXPECT_GE(t.main().trap_count, 1);
       }},
      {"a negative TRAP_CENTER_COUNT_RAND draws 0",
       [](DataCode& d) { d.TRAP_CENTER_COUNT_RAND = -3; },
       [](TrapRig& t, int) { EXPECT_EQ(t.main().trap_count, 1); }},
      {"the lowest TRAP_CENTER_COUNT acts as 1",
       [](DataCode& d) { d.TRAP_CENTER_COUNT = std::numeric_limits<int32_t>::min(); },
       [](TrapRig&, int centres) { EXPECT_EQ(centres, 6); }},
      {"the lowest INTERSTITIAL_COUNT acts as 1",
       [](DataCode& d) {
         d.TRAP_CENTER_COUNT = 1000;
         d.INTERSTITIAL_COUNT = std::numeric_limits<int32_t>::min();
       },
       [](TrapRig& t, int) { EXPECT_EQ(t.lines("### interstitial show"), 6u); }},
      {"the lowest TRAP_REFLESH_COUNT acts as 1",
       [](DataCode& d) {
         d.TRAP_CENTER_COUNT = 1000;
         d.TRAP_REFLESH_COUNT = std::numeric_limits<int32_t>::min();
       },
       [](TrapRig& t, int) { EXPECT_EQ(t.lines("### rectangle destroy 1"), 6u); }},
      {"the highest TRAP_CENTER_COUNT_RAND may draw the highest count, and the next cycle is a "
       "centre cycle",
       [](DataCode& d) {
         // With the limit this high the six cycles of the common loop stay ordinary; the edge
         // itself is reached only in the check.
         d.TRAP_CENTER_COUNT = std::numeric_limits<int32_t>::max();
         d.TRAP_CENTER_COUNT_RAND = std::numeric_limits<int32_t>::max();
       },
       [](TrapRig& t, int) {
         // One more than this no longer fits in int32_t. The cycle must still be recognised as a
         // centre one, and the count drawn afterwards must not be negative.
         t.main().trap_count = std::numeric_limits<int32_t>::max();
         EXPECT_TRUE(t.cycle());
         EXPECT_GE(t.main().trap_count, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig t;
    c.set(t.w.g.data());
    // Lines logged while the rig was loading would otherwise be counted with those of the six
    // cycles.
    t.w.g.log().clear();
    int centres = 0;
    for (int i = 0; i < 6; ++i) centres += t.cycle() ? 1 : 0;
    c.check(t, centres);
  }
}

// Panels may ask twice within one cycle. A repeated show must not count towards the interstitial
// again, and a repeated hide must not bring the next centre popup closer.
TEST_F(TrapPacing, ASecondShowOrHideWithinOneCycleChangesNothing) {
  main().showTrap();
  const int32_t interstitial = main().interstitial_count;
  main().showTrap();
  EXPECT_EQ(main().interstitial_count, interstitial);
  main().hideTrap();
  const int32_t trap = main().trap_count;
  main().hideTrap();
  EXPECT_EQ(main().trap_count, trap);
}

// A delay from the data file beyond a few seconds would hold the game with nothing to press.
TEST_F(TrapPacing, AHugeCentrePopupDelayIsHeldToAFewSecondsWithOneLogLine) {
  w.g.data().TRAP_TIME = 100000.0f;
  for (int i = 0; i < 2; ++i) {
    // One short of TRAP_CENTER_COUNT, so the next opening is a centre cycle without four ordinary
    // ones before it.
    main().trap_count = 4;
    main().showConfig();
    ASSERT_TRUE(main().trap_center_flag);
    // The time allowed is the longest permitted delay in frames, at 60 a second, with five frames
    // to spare. The 100000 seconds that were set would run far past it.
    EXPECT_TRUE(w.g.run().until([&] { return w.active("prefabTrapCenterBase"); },
                                static_cast<int>(MainProcessCode::kLongestTrapDelay * 60) + 5));
    w.tap("prefabTrapCenterBase/anim/base/INPUT_BUTTON_AD_CLOSE");
    main().hideConfig();
  }
  // The popup opened twice with the same huge delay, yet the warning is logged only the first
  // time.
  EXPECT_EQ(linesStarting("trap: android_tarp_time"), 1u);
}

TEST_F(TrapPacing, TheCentrePopupHoldsTheGameDuringItsDelay) {
  main().trap_count = 4;
  main().showConfig();
  ASSERT_TRUE(main().trap_center_flag);
  // The panel's own close code arrives during the delay, while there is no popup to be seen yet.
  w.g.putCode(INPUT_BUTTON_CLOSE);
  w.g.run().frames(10);
  EXPECT_TRUE(main().config_flag) << "only the popup's close button is served";
  EXPECT_FALSE(w.active("prefabTrapCenterBase"));
  // Ten frames lie well inside the half second; these 25 bring the total to 35, just past the 30
  // frames it takes.
  w.g.run().frames(25);
  EXPECT_TRUE(w.active("prefabTrapCenterBase")) << "shown after TRAP_TIME";
}

}  // namespace
}  // namespace kaiwa::game::testing
