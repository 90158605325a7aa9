// Per-frame pointer phases from raw events.

#include "engine/input/pointer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kaiwa {
namespace {

using Raw = PointerDevice::RawKind;
// One frame of a case: the events are fed in before beginFrame, and the phase is what the device
// must report after it.
struct Step {
  std::vector<PointerDevice::RawEvent> events;  // arriving before this frame
  std::optional<TouchPhase> phase;              // nullopt: no touch reported
};

struct Case {
  const char* name;
  std::vector<Step> frames;
};

class PointerPhases : public ::testing::TestWithParam<Case> {};

TEST_P(PointerPhases, FollowTheRawEventsOneChangePerFrame) {
  PointerDevice d;
  int frame = 0;
  for (const Step& s : GetParam().frames) {
    // Replays the row through the device's own calls. They must all come before beginFrame, which
    // moves the touch on by at most one phase; what is left over waits for later frames.
    for (const auto& e : s.events) {
      switch (e.kind) {
        case Raw::Press:
          d.press(e.position);
          break;
        case Raw::Move:
          d.move(e.position);
          break;
        case Raw::Release:
          d.release(e.position);
          break;
        case Raw::Cancel:
          d.cancel();
          break;
      }
    }
    d.beginFrame();
    if (s.phase) {
      // Asserted, because the phase read next means nothing without a touch.
      ASSERT_EQ(d.touchCount(), 1) << "frame " << frame;
      EXPECT_EQ(d.touch().phase, *s.phase) << "frame " << frame;
    } else {
      EXPECT_EQ(d.touchCount(), 0) << "frame " << frame;
    }
    ++frame;
  }
}

const Vec2 A{10, 10};
const Vec2 B{20, 30};

// Rows with no events let the device work off what is still waiting: two clicks inside one frame
// take four frames, Began, Ended, Began, Ended, before no touch is reported. The case names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PointerPhases,
    ::testing::Values(
        Case{"press_hold_release",
             {{{{Raw::Press, A}}, TouchPhase::Began},
              {{}, TouchPhase::Stationary},
              {{{Raw::Move, B}}, TouchPhase::Moved},
              {{{Raw::Release, B}}, TouchPhase::Ended},
              {{}, std::nullopt}}},
        Case{"click_within_one_frame_spans_two_frames",
             {{{{Raw::Press, A}, {Raw::Release, A}}, TouchPhase::Began},
              {{}, TouchPhase::Ended},
              {{}, std::nullopt}}},
        Case{"two_clicks_in_one_frame_are_both_seen",
             {{{{Raw::Press, A}, {Raw::Release, A}, {Raw::Press, B}, {Raw::Release, B}},
               TouchPhase::Began},
              {{}, TouchPhase::Ended},
              {{}, TouchPhase::Began},
              {{}, TouchPhase::Ended},
              {{}, std::nullopt}}},
        Case{"hover_without_press_is_no_touch", {{{{Raw::Move, A}, {Raw::Move, B}}, std::nullopt}}},
        Case{"release_of_a_press_held_before_start_is_dropped",
             {{{{Raw::Move, A}, {Raw::Release, A}}, std::nullopt}, {{}, std::nullopt}}},
        Case{"cancel_ends_the_touch",
             {{{{Raw::Press, A}}, TouchPhase::Began},
              {{{Raw::Cancel, {}}}, TouchPhase::Cancelled},
              {{{Raw::Release, A}}, std::nullopt}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PointerDevice, AClickInsideOneFrameKeepsItsPositionsAndTheMouseViewAgrees) {
  PointerDevice d;
  d.press(A);
  d.release(B);
  d.beginFrame();
  // The first frame shows only the press, at its own position, although the release at another
  // position has already arrived. That one is held back for the second beginFrame.
  EXPECT_TRUE(d.mouseButtonDown());
  EXPECT_EQ(d.touch().position, A);
  d.beginFrame();
  EXPECT_TRUE(d.mouseButtonUp());
  // In the frame of the release the button already counts as up, while mouseButtonUp is true.
  EXPECT_FALSE(d.mouseButton());
  EXPECT_EQ(d.touch().position, B);
}

}  // namespace
}  // namespace kaiwa
