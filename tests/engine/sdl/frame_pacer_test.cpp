// The frame pacer on a fake clock: deadlines are absolute (no drift however long the frames
// take), waits only sleep, a stall starts a new schedule instead of a burst. And the idle
// rule: when the loop stops presenting frames and waits for an event, and for how long.

#include "engine/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kaiwa::sdl {
namespace {

// Nanosecond ticks. A sleep lands `oversleep` late, as a real one does, or, with `early`
// set, ends after that share of what was asked (a signal); every reading of the clock costs
// `spin_cost`. Readings of the clock with no sleep between them are counted: a wait that
// spins shows as many.
class FakeClock : public PacerClock {
 public:
  uint64_t now() override {
    t += spin_cost;
    most_reads_without_sleep = std::max(most_reads_without_sleep, ++reads_since_sleep);
    return t;
  }
  uint64_t frequency() override { return 1000000000ull; }
  void sleep(double seconds) override {
    ++sleeps;
    reads_since_sleep = 0;
    const double slept = early > 0.0 ? seconds * early : seconds;
    t += static_cast<uint64_t>(std::llround(slept * 1e9)) + (early > 0.0 ? 0 : oversleep);
  }
  void work(double seconds) { t += static_cast<uint64_t>(std::llround(seconds * 1e9)); }

  uint64_t t = 5000000000ull;
  uint64_t oversleep = 60000;  // 60 us
  uint64_t spin_cost = 20;
  double early = 0.0;
  int sleeps = 0;
  uint64_t reads_since_sleep = 0;
  uint64_t most_reads_without_sleep = 0;
};

TEST(FramePacer, DeadlinesStayOnTheScheduleWhateverTheFramesCost) {
  FakeClock clock;
  FramePacer pacer(clock);
  pacer.wait(60);  // the schedule starts at the first wait
  const uint64_t start = pacer.deadline() - 1000000000ull / 60ull;
  const double costs[] = {0.001, 0.012, 0.0005, 0.016, 0.003};
  for (int frame = 2; frame <= 600; ++frame) {
    clock.work(costs[frame % 5]);
    pacer.wait(60);
    // Slot k is due at start + k/60 s, to the nanosecond: nothing adds up.
    const uint64_t due = start + static_cast<uint64_t>(frame) * 1000000000ull / 60ull;
    EXPECT_EQ(pacer.deadline(), due) << frame;
    EXPECT_GE(clock.t, due);
    EXPECT_LT(clock.t - due, 100000u) << "woke up within 0.1 ms of the deadline";
  }
  EXPECT_EQ(pacer.restarts(), 0u);
}

TEST(FramePacer, AWaitOnlySleepsAndSleepsAgainWhenWokenEarly) {
  struct Case {
    const char* name;
    uint64_t oversleep;
    double early;
    int sleeps;  // per wait
  };
  for (const Case& c : {Case{"on time", 0, 0.0, 1}, Case{"late", 400000, 0.0, 1},
                        Case{"woken at half", 0, 0.5, 0}}) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    clock.oversleep = c.oversleep;
    clock.early = c.early;
    FramePacer pacer(clock);
    pacer.wait(60);
    for (int frame = 0; frame < 10; ++frame) {
      const int before = clock.sleeps;
      clock.work(0.004);
      pacer.wait(60);
      EXPECT_GE(clock.t, pacer.deadline());
      if (c.sleeps > 0)
        EXPECT_EQ(clock.sleeps - before, c.sleeps);
      else
        EXPECT_GT(clock.sleeps - before, 1) << "an early wake sleeps again for the rest";
    }
    // A wait reads the clock once before each sleep and once after the last: never more.
    EXPECT_LE(clock.most_reads_without_sleep, 2u);
  }
}

TEST(FramePacer, AFrameThatOverranAWholeSlotStartsANewSchedule) {
  FakeClock clock;
  FramePacer pacer(clock);
  pacer.wait(60);
  pacer.wait(60);
  clock.work(0.5);  // a stall of half a second
  const uint64_t resumed = clock.t;
  pacer.wait(60);
  EXPECT_EQ(pacer.restarts(), 1u);
  // One slot after the stall (the clock's own reading costs a few ticks), no burst.
  EXPECT_NEAR(static_cast<double>(pacer.deadline()),
              static_cast<double>(resumed + 1000000000ull / 60ull), 100.0);
}

TEST(FramePacer, ASlightlyLateFrameCatchesUpWithoutMovingTheSchedule) {
  FakeClock clock;
  FramePacer pacer(clock);
  pacer.wait(60);
  const uint64_t start = pacer.deadline() - 1000000000ull / 60ull;
  clock.work(0.020);  // 20 ms: late for slot 2, within slot 3
  pacer.wait(60);
  EXPECT_EQ(pacer.restarts(), 0u);
  EXPECT_EQ(pacer.deadline(), start + 2ull * 1000000000ull / 60ull);
  EXPECT_GE(clock.t, pacer.deadline());
}

TEST(FramePacer, ANewRateStartsANewSchedule) {
  FakeClock clock;
  FramePacer pacer(clock);
  pacer.wait(60);
  const uint64_t t = clock.t;
  pacer.wait(10);
  EXPECT_NEAR(static_cast<double>(pacer.deadline()), static_cast<double>(t + 100000000ull), 100.0);
  const uint64_t t2 = clock.t;
  pacer.wait(0);  // not positive: 60 again, a new schedule
  EXPECT_NEAR(static_cast<double>(pacer.deadline()),
              static_cast<double>(t2 + 1000000000ull / 60ull), 100.0);
}

// The loop waits for an event only once the world has been still for some frames in a row;
// the wait is bounded by the next timed call and by the longest wait the clock can account
// for; anything that moves, and every event, gives frames on schedule again.
TEST(IdleRule, WaitsOnlyAfterStillFramesAndNeverPastADeadline) {
  constexpr double kForever = IdleRule::kNoDeadline;
  struct Case {
    const char* name;
    int still_before;  // still frames already counted
    bool moved;
    double deadline;
    double wait;  // negative: the next frame on schedule
  };
  const int n = IdleRule::kStillFrames;
  const double longest = IdleRule::kLongestWait;
  for (const Case& c : {
           Case{"moving", n, true, kForever, -1.0},
           Case{"still, but not for long yet", n - 2, false, kForever, -1.0},
           Case{"still long enough, nothing due", n - 1, false, kForever, longest},
           Case{"still, a call due in 0.1 s", n, false, 0.1, 0.1},
           Case{"still, a call due in 2 s", n, false, 2.0, longest},
           Case{"still, a call due now", n, false, 0.0, -1.0},
           Case{"still, a call overdue", n, false, -0.5, -1.0},
       }) {
    SCOPED_TRACE(c.name);
    IdleRule rule;
    for (int i = 0; i < c.still_before; ++i) rule.afterFrame(false);
    EXPECT_DOUBLE_EQ(rule.afterFrame(c.moved, c.deadline), c.wait);
  }
  EXPECT_LT(IdleRule::kLongestWait, 1.0 / 3.0) << "within one frame's longest clock step";
}

TEST(IdleRule, AnEventOrAMoveBringsTheFramesBack) {
  IdleRule rule;
  for (int i = 0; i < IdleRule::kStillFrames; ++i) rule.afterFrame(false);
  ASSERT_GT(rule.afterFrame(false), 0.0);
  rule.woken();
  EXPECT_LT(rule.afterFrame(false), 0.0) << "the frames after an event run on schedule";
  for (int i = 0; i < IdleRule::kStillFrames; ++i) rule.afterFrame(false);
  ASSERT_GT(rule.afterFrame(false), 0.0);
  EXPECT_LT(rule.afterFrame(true), 0.0);
  EXPECT_LT(rule.afterFrame(false), 0.0) << "a move starts the count again";
}

}  // namespace
}  // namespace kaiwa::sdl
