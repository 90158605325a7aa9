// What the world says about itself for a back end that sleeps while nothing moves: each
// source of motion keeps it moving for as long as it lasts, and a deferred call is a deadline.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

class Mover : public Component {
 public:
  unsigned frameHooks() const override { return kTick; }
  void tick() override {
    if (once) std::exchange(once, nullptr)();
    if (ticks_left > 0) {
      --ticks_left;
      world().markMoving();
    }
  }
  bool call(std::string_view op) override { return op == "later"; }
  Routine waitFrames(int n) {
    for (int i = 0; i < n; ++i) co_await nextFrame();
  }
  int ticks_left = 0;
  std::function<void()> once;  // run in the next tick
};

class WorldStillness : public ::testing::Test {
 protected:
  WorldStillness() : mover(tw.world().createRoot("m").addComponent<Mover>()) { tw.run().frames(2); }
  World& world() { return tw.world(); }
  // Frames until the world is still, at most `limit`.
  int framesUntilStill(int limit = 100) {
    int n = 0;
    for (; n < limit && world().moving(); ++n) tw.run().frame();
    return n;
  }
  testing::TestWorld tw;
  Mover& mover;
};

TEST_F(WorldStillness, EachKindOfMotionLastsAsLongAsItDoes) {
  struct Case {
    const char* name;
    std::function<void()> start;
    int frames;  // frames run after the one that started it until the world is still
  };
  for (const Case& c : {
           Case{"a tick that marks three frames", [this] { mover.ticks_left = 3; }, 3},
           Case{"a routine of four frames", [this] { mover.startRoutine(mover.waitFrames(4)); }, 4},
           Case{"a new component", [this] { world().createRoot("new").addComponent<Mover>(); }, 1},
           Case{"a destroyed object", [this] { world().destroy(*world().find("new")); }, 1},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(world().moving());
    mover.once = c.start;  // in a tick, as game code does it
    tw.run().frame();
    EXPECT_TRUE(world().moving()) << "the frame that started it";
    EXPECT_EQ(framesUntilStill(), c.frames);
    tw.run().frame();
    EXPECT_FALSE(world().moving());
  }
}

TEST_F(WorldStillness, ADeferredCallIsADeadlineAndNotMotion) {
  EXPECT_TRUE(std::isinf(world().secondsToNextCall()));
  mover.invoke("later", 2.0);
  tw.run().frame();
  EXPECT_FALSE(world().moving());
  EXPECT_NEAR(world().secondsToNextCall(), 2.0 - 1.0 / 60.0, 1e-6);
  tw.run().seconds(2.0);
  EXPECT_TRUE(std::isinf(world().secondsToNextCall())) << "the call ran";
}

}  // namespace
}  // namespace kaiwa
