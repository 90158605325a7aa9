// The frame pacer on a fake clock: deadlines are absolute (no drift however long the frames
// take), waits sleep and spin only briefly, a stall starts a new schedule instead of a burst.

#include "engine/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kaiwa::sdl {
namespace {

// Nanosecond ticks. A sleep lands `oversleep` late, as a real one does; every reading of
// the clock while spinning costs `spin_cost`.
class FakeClock : public PacerClock {
 public:
  uint64_t now() override {
    t += spin_cost;
    ++reads_since_sleep;
    return t;
  }
  uint64_t frequency() override { return 1000000000ull; }
  void sleep(double seconds) override {
    ++sleeps;
    reads_since_sleep = 0;
    t += static_cast<uint64_t>(std::llround(seconds * 1e9)) + oversleep;
  }
  void work(double seconds) { t += static_cast<uint64_t>(std::llround(seconds * 1e9)); }

  uint64_t t = 5000000000ull;
  uint64_t oversleep = 60000;  // 60 us
  uint64_t spin_cost = 20;
  int sleeps = 0;
  uint64_t reads_since_sleep = 0;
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

TEST(FramePacer, AnIdleWaitSleepsAndSpinsOnlyAShortTail) {
  for (uint64_t oversleep : {0ull, 60000ull, 400000ull}) {
    FakeClock clock;
    clock.oversleep = oversleep;
    clock.spin_cost = 1000;  // 1 us per reading, so the spin's length shows in the readings
    FramePacer pacer(clock);
    pacer.wait(60);
    const int sleeps = clock.sleeps;
    pacer.wait(60);
    EXPECT_GE(clock.sleeps - sleeps, 1) << oversleep;
    const double spun = static_cast<double>(clock.reads_since_sleep * clock.spin_cost) / 1e9;
    EXPECT_LE(spun, FramePacer::kSpinSeconds + 2e-6) << oversleep;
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

}  // namespace
}  // namespace kaiwa::sdl
