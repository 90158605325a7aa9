// The frame order, start hooks, routines, deferred calls and messages of a headless world.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/core/routine.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::TestWorld;

// Writes "<name>.<hook>@<frame>" for every hook it sees.
class Recorder : public Component {
 public:
  // The trace is borrowed and must outlive the component. It may be null, in which case note()
  // writes nothing.
  explicit Recorder(std::vector<std::string>* trace) : trace_(trace) {}
  unsigned frameHooks() const override { return kTick | kLateTick; }
  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void tick() override {
    // Noted before the callback runs, so the line is there even when the callback throws, and it
    // stands ahead of any lines the callback causes.
    note("tick");
    if (on_tick) on_tick();
  }
  void lateTick() override {
    note("late");
    if (on_late) on_late();
  }
  void onPause(bool p) override { note(p ? "pause" : "resume"); }
  void onQuit() override { note("quit"); }
  bool receive(std::string_view message, const MessageArg& arg) override {
    if (message == "ping") {
      note("ping");
      if (on_ping) on_ping(arg);
      return true;
    }
    return false;
  }
  // Only "later" is known. Returning false for any other name is what makes the world log a
  // deferred call as having no such operation.
  bool call(std::string_view op) override {
    if (op == "later") {
      note("later");
      return true;
    }
    return false;
  }
  // Notes the entry at once, then one step per frame waited: with n = 2 and a start in frame 1,
  // the steps are written in frames 2 and 3.
  Routine waitFrames(int n) {
    note("routine-begin");
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      note("routine-step");
    }
  }
  Routine parent() {
    note("parent-begin");
    co_await waitFrames(2);
    note("parent-end");
  }
  Routine failing() {
    // Waiting a frame first moves the throw out of startRoutine and into the world's routine pass,
    // where the test wants it caught.
    co_await nextFrame();
    throw std::runtime_error("boom");
  }
  Routine starving() {
    co_await nextFrame();
    throw std::bad_alloc();
  }

  std::function<void()> on_tick, on_late;
  std::function<void(const MessageArg&)> on_ping;
  // The number is the clock's frame at the moment of writing, so whatever happens before the first
  // frame is marked @0.
  void note(const std::string& what) {
    if (trace_)
      trace_->push_back(object().name() + "." + what + "@" + std::to_string(world().clock().frame));
  }

 private:
  std::vector<std::string>* trace_;
};

class WorldFrame : public ::testing::Test {
 protected:
  WorldFrame() {
    tw.registry().add("Recorder", [this] { return std::make_unique<Recorder>(&trace); });
  }
  // Creates a root, or a child when a parent is given. Attaching runs onCreate at once, so the
  // create line is written before this returns, even with no frame run.
  Recorder& add(const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = parent ? parent->createChild(name) : world().createRoot(name);
    auto& r = static_cast<Recorder&>(o.attach(std::make_unique<Recorder>(&trace)));
    return r;
  }
  World& world() { return tw.world(); }
  // Declared before the world so that it is destroyed after it; the recorders in the world keep a
  // pointer to this vector.
  std::vector<std::string> trace;
  TestWorld tw;
};

TEST_F(WorldFrame, StartHooksRunBeforeTheFirstTickAndTicksBeforeLateTicks) {
  add("a");
  add("b");
  tw.run().frames(2);
  // The whole trace is compared, so an extra hook fails as well as a missing one. Each pass covers
  // both objects in creation order before the next pass begins.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.create@0", "b.create@0", "a.start@1", "b.start@1",
                                             "a.tick@1", "b.tick@1", "a.late@1", "b.late@1",
                                             "a.tick@2", "b.tick@2", "a.late@2", "b.late@2"}));
}

TEST_F(WorldFrame, AComponentCreatedDuringATickStartsNextFrameAndNeverTicksBeforeItsStart) {
  Recorder& a = add("a");
  a.on_tick = [&] {
    // Without the frame check, each later tick of a would add another late-comer.
    if (world().clock().frame == 1) add("late-comer");
  };
  tw.run().frames(2);
  // std::search needs these three lines side by side, so the new component's start must come
  // directly before the ticks of frame 2, and its own tick after that of a.
  std::vector<std::string> expected_tail{"late-comer.start@2", "a.tick@2", "late-comer.tick@2"};
  auto it = std::find(trace.begin(), trace.end(), "late-comer.create@1");
  ASSERT_NE(it, trace.end());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "late-comer.tick@1"), 0);
  EXPECT_NE(std::search(trace.begin(), trace.end(), expected_tail.begin(), expected_tail.end()),
            trace.end());
}

// A tick that adds components grows the tick list while the pass runs. The pass walks a copy,
// so the components after the one that adds still tick once, and the new ones not at all. The
// freed storage of the grown list is taken back and zeroed at once, so a pass that walked the
// list itself would read null components and stop at once, not only under a sanitizer.
TEST_F(WorldFrame, ATickThatAddsManyComponentsLeavesTheRestOfThePassWhole) {
  Recorder& a = add("a");
  add("b");
  add("c");
  std::vector<void*> reclaimed;
  a.on_tick = [&] {
    // Acts in frame 2 only, when a, b and c have already started and b and c still have their turn
    // ahead of them in the same pass.
    if (world().clock().frame != 2) return;
    for (int i = 0; i < 600; ++i) add("new" + std::to_string(i));
    // Four blocks of each of 1024 sizes, 4096 in all, make it likely that one lands on the storage
    // the list gave up. They are held until the run is over, because a block freed here could just
    // be handed out again.
    for (size_t bytes = 8; bytes <= 8 * 1024; bytes += 8) {
      for (int copies = 0; copies < 4; ++copies) {
        void* block = std::malloc(bytes);
        std::memset(block, 0, bytes);
        reclaimed.push_back(block);
      }
    }
  };
  tw.run().frames(2);
  for (void* block : reclaimed) std::free(block);
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(std::count(trace.begin(), trace.end(), std::string(name) + ".tick@2"), 1) << name;
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "new0.tick@2"), 0);
  // The create line of the last component proves that the adding loop ran to its end, so the
  // checks above did not pass merely because nothing was added.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "new599.create@2"), 1);
}

TEST_F(WorldFrame, AnInactiveComponentStartsWhenFirstActivated) {
  Recorder& a = add("a");
  a.object().setActive(false);
  tw.run().frames(2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.start@1"), 0);
  a.object().setActive(true);
  tw.run().frame();
  // One frame after the activation is enough for start, tick and late tick alike; the component
  // does not wait a further frame for its first tick.
  EXPECT_EQ(trace.back(), "a.late@3");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "a.start@3"), trace.end());
}

TEST_F(WorldFrame, StartHooksRunOnceForWhatIsActiveAtTheStartStepHoweverActivationWent) {
  // Each case toggles objects between frames; `starts_at` is the frame of the one start hook.
  struct Case {
    const char* name;
    // The first function runs after the recorder is attached but before any frame, the second
    // between frames 1 and 2.
    std::function<void(GameObject&parent, GameObject&child)> before_frame_1, before_frame_2;
    long long starts_at;  // 0: not by frame 3
  };
  auto nothing = [](GameObject&, GameObject&) {};
  const Case cases[] = {
      {"an inactive parent activated", [](GameObject& p, GameObject&) { p.setActive(false); },
       [](GameObject& p, GameObject&) { p.setActive(true); }, 2},
      {"deactivated and activated again before the start step",
       [](GameObject& p, GameObject&) {
         // Going off and on again before the start step must not queue a second start: the result
         // has to equal a list of exactly one line.
         p.setActive(false);
         p.setActive(true);
       },
       nothing, 1},
      {"deactivated before the start step, activated later",
       [](GameObject&, GameObject& c) { c.setActive(false); },
       [](GameObject&, GameObject& c) { c.setActive(true); }, 2},
      {"an active child under an inactive parent, child toggled",
       [](GameObject& p, GameObject& c) {
         // The child's own flag ends up true, but its parent stays inactive, so the child is not
         // active in the tree and must not start.
         p.setActive(false);
         c.setActive(false);
         c.setActive(true);
       },
       nothing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case sets the frame count back to 0, which the expected frame numbers
    // rely on. The trace belongs to the fixture and is cleared by hand.
    TestWorld local;
    trace.clear();
    GameObject& parent = local.world().createRoot("parent");
    GameObject& child = parent.createChild("child");
    child.attach(std::make_unique<Recorder>(&trace));
    c.before_frame_1(parent, child);
    local.run().frame();
    c.before_frame_2(parent, child);
    // Runs on to frame 3, one frame past the latest expected start, so that a repeated start hook
    // would show up.
    local.run().frames(2);
    std::vector<std::string> starts;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(starts),
                 [](const std::string& t) { return t.find(".start@") != std::string::npos; });
    if (c.starts_at == 0)
      EXPECT_TRUE(starts.empty());
    else
      EXPECT_EQ(starts, std::vector<std::string>{"child.start@" + std::to_string(c.starts_at)});
  }
}

TEST_F(WorldFrame, DestroyedObjectsAreDeadAtOnceAndFreedAtTheFrameEnd) {
  Recorder& a = add("a");
  Recorder& b = add("b");
  GameObject& child = b.object().createChild("child");
  Handle<GameObject> bh = b.object().handle();
  Handle<Component> ch = b.handle();
  a.on_tick = [&] {
    if (world().clock().frame != 2) return;
    // Since a was created first, its tick comes before that of b. The destroy therefore hits b
    // while its turn in this pass is still to come, and neither its tick nor its late tick may run
    // in frame 2.
    world().destroy(b.object());
    // Dead for look-ups and messages at once, while its memory is still valid.
    EXPECT_EQ(world().find("b"), nullptr);
    EXPECT_EQ(world().find("b/child"), nullptr);
    EXPECT_FALSE(world().send("b", "ping"));
    EXPECT_FALSE(bh);
    EXPECT_FALSE(ch);
    EXPECT_EQ(child.name(), "child");
    world().destroy(b.object());  // a second destroy does nothing
  };
  tw.run().frames(3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.tick@2"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.late@2"), 0);
  EXPECT_EQ(world().roots().size(), 1u);
  EXPECT_FALSE(bh);
}

TEST_F(WorldFrame, DestroyingAChildAndItsParentInOneFrameFreesBothOnce) {
  Recorder& a = add("a");
  Recorder& kid = add("kid", &a.object());
  // The child is marked on its own and then again as part of its parent's tree. Freeing at the
  // frame end must cope with both marks without deleting it twice.
  world().destroy(kid.object());
  world().destroy(a.object());
  tw.run().frame();
  EXPECT_TRUE(world().roots().empty());
}

TEST_F(WorldFrame, RoutinesResumeNextFrameInSuspensionOrderBetweenTicksAndLateTicks) {
  Recorder& a = add("a");
  Recorder& b = add("b");
  tw.run().frame();
  trace.clear();
  // b is started first although a was created first. This tells the two orders apart: routines
  // resume as b, a, while ticks keep to a, b.
  b.startRoutine(b.waitFrames(1));
  a.startRoutine(a.waitFrames(1));
  // startRoutine itself runs the body up to its first co_await, so both begin lines are written in
  // frame 1 with no further frame run.
  EXPECT_EQ(trace, (std::vector<std::string>{"b.routine-begin@1", "a.routine-begin@1"}));
  trace.clear();
  tw.run().frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.tick@2", "b.tick@2", "b.routine-step@2",
                                             "a.routine-step@2", "a.late@2", "b.late@2"}));
}

TEST_F(WorldFrame, AParentRoutineResumesInTheSamePassAsItsChildEnds) {
  Recorder& a = add("a");
  tw.run().frame();
  trace.clear();
  // The child routine is entered in frame 1 and steps in frames 2 and 3. The parent's end is also
  // expected in frame 3, so finishing a child costs no extra frame.
  a.startRoutine(a.parent());
  tw.run().frames(2);
  std::vector<std::string> routine_lines;
  for (auto& t : trace)
    if (t.find("routine") != std::string::npos || t.find("parent") != std::string::npos)
      routine_lines.push_back(t);
  EXPECT_EQ(routine_lines,
            (std::vector<std::string>{"a.parent-begin@1", "a.routine-begin@1", "a.routine-step@2",
                                      "a.routine-step@3", "a.parent-end@3"}));
  EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(WorldFrame, WaitUntilIsFirstCheckedNextFrame) {
  Recorder& a = add("a");
  tw.run().frame();
  int checks = 0;
  struct Waiter {
    // The arguments are copied into the coroutine, but only as pointers; the counter and the trace
    // they point to have to live for as long as the routine can resume.
    static Routine run(int* checks, std::vector<std::string>* trace) {
      // False on the first check in frame 2 and true on the second in frame 3, so the routine goes
      // on in frame 3.
      co_await waitUntil([checks] { return ++*checks >= 2; });
      trace->push_back("ready");
    }
  };
  a.startRoutine(Waiter::run(&checks, &trace));
  EXPECT_EQ(checks, 0);
  tw.run().frame();
  EXPECT_EQ(checks, 1);
  tw.run().frame();
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(trace.back(), "a.late@3");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "ready"), trace.end());
}

TEST_F(WorldFrame, DestroyingTheOwnerDestroysItsRoutine) {
  Recorder& a = add("a");
  tw.run().frame();
  a.startRoutine(a.waitFrames(5));
  // The routine is waiting for its first step when its owner goes, so not one step line may appear
  // in the three frames that follow.
  world().destroy(a.object());
  tw.run().frames(3);
  EXPECT_EQ(world().routineCount(), 0u);
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](auto& t) { return t.find("routine-step") != std::string::npos; }),
            0);
}

TEST_F(WorldFrame, AFailingRoutineIsLoggedWithItsPathAndTheFrameGoesOn) {
  Recorder& a = add("a");
  a.on_late = [&] {
    // Thrown in frame 1 only. The routine started afterwards throws in frame 2, so each failure
    // has a frame of its own.
    if (world().clock().frame == 1) throw std::runtime_error("late failure");
  };
  tw.run().frame();
  a.startRoutine(a.failing());
  tw.run().frames(2);
  EXPECT_TRUE(tw.log().contains("routine hook of a failed: boom"));
  EXPECT_TRUE(tw.log().contains("late tick hook of a failed: late failure"));
  EXPECT_EQ(trace.back(), "a.late@3");
}

// Drawing that runs out of memory on the frames it is told to.
class StarvedPlatform : public HeadlessPlatform {
 public:
  void present(World& world) override {
    // A negative number turns the failure off. Otherwise drawing fails in each frame from that
    // number on, not just once.
    if (starve_from >= 0 && world.clock().frame >= starve_from) throw std::bad_alloc();
  }
  long long starve_from = -1;
};

TEST_F(WorldFrame, AnAllocationFailureAnywhereUnderTheFrameIsCaughtLoggedAndReportedOnce) {
  struct Case {
    const char* name;
    std::function<void(Recorder&, StarvedPlatform&)> arrange;
    const char* logged;
  };
  const Case cases[] = {
      {"a frame tick",
       [](Recorder& r, StarvedPlatform&) { r.on_tick = [] { throw std::bad_alloc(); }; },
       "frame tick hook of a failed: out of memory"},
      {"a late tick",
       [](Recorder& r, StarvedPlatform&) { r.on_late = [] { throw std::bad_alloc(); }; },
       "late tick hook of a failed: out of memory"},
      {"a routine", [](Recorder& r, StarvedPlatform&) { r.startRoutine(r.starving()); },
       "routine hook of a failed: out of memory"},
      {"the platform's drawing", [](Recorder&, StarvedPlatform& p) { p.starve_from = 2; },
       "error: out of memory in frame 2; the rest of the frame was skipped"},
  };
  for (const Case& c : cases) {
    TestWorld w;
    GameObject& o = w.world().createRoot("a");
    // With a null trace the recorder writes nothing, which keeps these cases out of the fixture's
    // trace.
    auto& r = static_cast<Recorder&>(o.attach(std::make_unique<Recorder>(nullptr)));
    StarvedPlatform platform;
    // Frame 1 runs before anything is arranged to fail. It shows that the report starts out false,
    // and it makes frame 2 the first failing one, as the expected log line for drawing says.
    w.world().runFrame(platform);
    EXPECT_FALSE(w.world().takeOutOfMemory()) << c.name;
    c.arrange(r, platform);
    w.world().runFrame(platform);
    // The tick, late tick and drawing cases fail again in frame 3. Two failures before the first
    // query still give a single report, because asking for it clears it.
    w.world().runFrame(platform);
    EXPECT_TRUE(w.log().contains(c.logged)) << c.name;
    EXPECT_TRUE(w.world().takeOutOfMemory()) << c.name;
    EXPECT_FALSE(w.world().takeOutOfMemory()) << c.name << ": reported once";
    EXPECT_TRUE(w.world().running()) << c.name;
  }
}

// A quit asked for while every frame's drawing fails still ends the loop, its hooks run.
TEST_F(WorldFrame, AQuitEndsTheLoopEvenWhenEveryFrameRunsOutOfMemory) {
  add("a");
  StarvedPlatform platform;
  platform.starve_from = 1;
  world().runFrame(platform);
  world().quit();
  // The limit of three frames turns a world that never stops into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 3 && world().running(); ++i) world().runFrame(platform);
  EXPECT_FALSE(world().running());
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& t) { return t.starts_with("a.quit@"); }),
            1);
}

TEST_F(WorldFrame, DeferredCallsRunOnGameTimeAndFollowTheTimeScale) {
  Recorder& a = add("a");
  tw.run().frame();  // t = 1/60
  // Asked for at t = 1/60, so it is due at 31/60, the time of frame 31.
  a.invoke("later", 0.5);
  tw.run().frames(29);  // t = 30/60 = 0.5 exactly: due at 0.5 + 1/60
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.later@30"), 0);
  tw.run().frame();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "a.later@31"), trace.end());

  trace.clear();
  // At half scale a frame adds only 1/120 s of game time, so the same 0.5 s takes 60 frames: the
  // call must be absent after 59 and present after one more.
  world().clock().time_scale = 0.5f;
  a.invoke("later", 0.5);
  tw.run().frames(59);
  EXPECT_TRUE(
      std::none_of(trace.begin(), trace.end(), [](auto& t) { return t.rfind("a.later", 0) == 0; }));
  tw.run().frame();
  EXPECT_TRUE(
      std::any_of(trace.begin(), trace.end(), [](auto& t) { return t.rfind("a.later", 0) == 0; }));
}

TEST_F(WorldFrame, AZeroDelayCallRunsNextFrameAndAnUnknownOneIsLogged) {
  Recorder& a = add("a");
  tw.run().frame();
  a.invoke("later", 0.0);
  // Asking for an unknown operation is accepted here; the name is only tried when the call comes
  // due, and the log line is written then.
  a.invoke("nothing", 0.0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.later@1"), 0);
  tw.run().frame();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "a.later@2"), trace.end());
  EXPECT_TRUE(tw.log().contains("deferred call 'nothing' on a: no such operation"));
}

TEST_F(WorldFrame, AMessageNobodyReceivesWritesOneLineAndTheGameGoesOn) {
  add("a");
  EXPECT_FALSE(world().send("a", "unknown"));
  EXPECT_FALSE(world().send("nobody", "ping"));
  // The counts require exactly one line for each failed send, with different words for an object
  // that has no receiver and for an object that does not exist.
  EXPECT_EQ(tw.log().count("message 'unknown' to 'a': no component receives it"), 1u);
  EXPECT_EQ(tw.log().count("message 'ping' to 'nobody': no such object"), 1u);
}

TEST_F(WorldFrame, MessagesAreSynchronousAndReEntrant) {
  Recorder& a = add("a");
  Recorder& b = add("b");
  // The type of the argument ends the exchange. The int 7 makes a send a string to b, b answers
  // with true, and a bool matches neither handler's condition, so nothing more is sent.
  a.on_ping = [&](const MessageArg& arg) {
    if (std::holds_alternative<int>(arg)) world().send("b", "ping", std::string("from a"));
  };
  b.on_ping = [&](const MessageArg& arg) {
    if (auto* s = std::get_if<std::string>(&arg); s && *s == "from a")
      world().send("a", "ping", true);
  };
  EXPECT_TRUE(world().send("a", "ping", 7));
  EXPECT_EQ(trace, (std::vector<std::string>{"a.create@0", "b.create@0", "a.ping@0", "b.ping@0",
                                             "a.ping@0"}));
}

TEST_F(WorldFrame, PauseHooksRunAndNothingTicksWhileSuspended) {
  add("a");
  tw.run().frame();
  world().setPaused(true);
  tw.run().frames(3);
  // Read after the suspended frames, so the check below shows that the first frame after resuming
  // adds one normal step and does not catch up on the pause.
  double t = world().clock().time;
  world().setPaused(false);
  tw.run().frame();
  // Both hooks carry frame 1 although three frames were asked for in between: suspended frames do
  // not advance the frame count.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "a.pause@1"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "a.resume@1"), trace.end());
  EXPECT_EQ(trace.back(), "a.late@2");
  EXPECT_NEAR(world().clock().time - t, 1.0 / 60.0, 1e-12);
}

TEST_F(WorldFrame, QuitEndsTheLoopAfterTheFrameAndRunsQuitHooksOnce) {
  Recorder& a = add("a");
  // The quit is asked for inside frame 1, yet the quit hook comes after that frame's late tick,
  // and the other four frames asked for do not run.
  a.on_late = [&] { world().quit(); };
  tw.run().frames(5);
  EXPECT_FALSE(world().running());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.quit@1"), 1);
  EXPECT_EQ(trace.back(), "a.quit@1");
}

TEST(Clock, TwentySecondsOfSixtiethsReachTwentyOnTheTwelveHundredthFrame) {
  Clock c;
  for (int i = 0; i < 1200; ++i) c.advance(1.0 / 60.0, i == 0);
  // The small tolerance allows for the rounding that builds up over 1200 additions of 1/60, which
  // has no exact binary form.
  EXPECT_GE(c.time, 20.0 - 1e-9);
  Clock big;
  // A step of a whole second stands for a long stall; the frame's delta must come out as
  // kMaximumDelta, not as the 1.0 passed in.
  big.advance(1.0, false);
  EXPECT_FLOAT_EQ(big.delta_time, static_cast<float>(Clock::kMaximumDelta));
}

}  // namespace
}  // namespace kaiwa
