// Lifetimes under a world that changes while its hooks run: what is added under a dead object,
// hooks that add siblings during the pause and quit walks, and routines that run another
// component's code. Run under AddressSanitizer these also catch any use of freed memory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/core/routine.h"
#include "engine/physics/box_collider.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::TestWorld;

// Counts its hooks by name into a shared trace; `on_*` let a test act inside a hook.
class Probe : public Component {
 public:
  explicit Probe(std::vector<std::string>* trace = nullptr) : trace_(trace) {}
  unsigned frameHooks() const override { return kTick | kLateTick; }
  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void tick() override {
    note("tick");
    // The note comes before the action, so the hook is on record even when the action destroys or
    // adds objects.
    if (on_tick) on_tick();
  }
  void lateTick() override { note("late"); }
  void onPause(bool paused) override {
    note(paused ? "pause" : "resume");
    if (on_pause) on_pause();
  }
  void onQuit() override {
    note("quit");
    if (on_quit) on_quit();
  }

  // Steps once a frame; `held` is released when the routine's frame is destroyed.
  Routine steps([[maybe_unused]] std::shared_ptr<int> held) {
    // The loop has no exit, so this routine ends only when its frame is destroyed from outside.
    // Each pass notes before it awaits, so the first step is recorded without waiting for a frame.
    for (;;) {
      note("step");
      co_await nextFrame();
    }
  }

  std::function<void()> on_tick, on_pause, on_quit;
  // Lines read "object.hook", such as "late.start", so objects that share a name are counted
  // together. A probe built with a null trace records nothing.
  void note(const std::string& what) {
    if (trace_) trace_->push_back(object().name() + "." + what);
  }

 private:
  // Not owned: the vector must outlive the probe.
  std::vector<std::string>* trace_;
};

class Lifetime : public ::testing::Test {
 protected:
  Lifetime() {
    // Probes built from JSON come from this factory, so they write to the same trace as those
    // attached by probe().
    tw.registry().add("Probe", [this] { return std::make_unique<Probe>(&trace); });
  }
  Probe& probe(GameObject& o) {
    return static_cast<Probe&>(o.attach(std::make_unique<Probe>(&trace)));
  }
  Probe& root(const std::string& name) { return probe(world().createRoot(name)); }
  size_t seen(const std::string& line) const {
    return static_cast<size_t>(std::count(trace.begin(), trace.end(), line));
  }
  World& world() { return tw.world(); }

  // Declared before the world so that it is destroyed after it: probes the world still holds keep
  // a pointer to it.
  std::vector<std::string> trace;
  TestWorld tw;
};

TEST_F(Lifetime, WhatIsAddedUnderAnObjectDestroyedThisFrameIsDeadWithIt) {
  // Each way of adding something under a parent that a tick destroys just before.
  struct Case {
    const char* name;
    std::function<Handle<GameObject>(World&, GameObject& parent)> add;
  };
  const std::vector<Case> cases = {
      {"addChild",
       [this](World&, GameObject& parent) {
         GameObject& child = parent.addChild(std::make_unique<GameObject>("late"));
         probe(child);
         return child.handle();
       }},
      {"createChild, then a component",
       [this](World&, GameObject& parent) {
         GameObject& child = parent.createChild("late");
         child.addComponent<BoxCollider>();
         probe(child);
         return child.handle();
       }},
      {"instantiateJson",
       [](World& w, GameObject& parent) {
         GameObject* clone = w.instantiateJson(testing::json(R"({"name": "late", "components": [
             {"type": "Probe"}, {"type": "BoxCollider"}, {"type": "AnimationPlayer", "autoplay": "a",
              "clips": [{"name": "a", "length": 1, "loop": true}]}],
             "children": [{"name": "deeper", "components": [{"type": "Probe"}]}]})"),
                                               &parent);
         return clone->handle();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world and one trace, so lines from the case before must not be counted
    // here.
    trace.clear();
    Probe& driver = root("driver");
    GameObject& parent = world().createRoot("parent");
    Handle<GameObject> added;
    size_t colliders_before = world().physics().size();
    // Acts on the first tick alone. The driver keeps ticking in later frames, when `parent` refers
    // to an object already gone.
    driver.on_tick = [&, done = false]() mutable {
      if (std::exchange(done, true)) return;
      world().destroy(parent);
      // The add follows destroy() in the same tick, while the dead parent can still be reached:
      // its memory holds until the frame's end.
      added = c.add(world(), parent);
      // A component attached to the dead parent itself is dead too.
      Handle<Component> own = probe(parent).handle();
      EXPECT_FALSE(own);
    };
    tw.run().frame();
    EXPECT_FALSE(added) << "dead with its parent";
    // Two more frames give a start held over to a later frame, and the tick after it, the chance
    // to show themselves.
    tw.run().frames(2);
    EXPECT_EQ(seen("late.start") + seen("late.tick") + seen("deeper.start") + seen("deeper.tick"),
              0u);
    EXPECT_EQ(seen("parent.start") + seen("parent.tick"), 0u);
    EXPECT_EQ(seen("late.create") + seen("deeper.create"), 0u)
        << "a dead clone runs no creation hook";
    // The createChild and JSON cases each add a BoxCollider, so an unchanged count shows that none
    // stays in physics under a dead parent.
    EXPECT_EQ(world().physics().size(), colliders_before);
    EXPECT_EQ(world().find("parent"), nullptr);
    // Clears the driver before the next case makes another root of that name, and before the
    // locals its tick captured go out of scope.
    world().destroy(driver.object());
    tw.run().frame();
  }
}

TEST_F(Lifetime, DestroyedComponentsLeaveEveryListAtTheFrameEnd) {
  GameObject* o = world().instantiateJson(testing::json(R"({"name": "o", "components": [
      {"type": "Probe"}, {"type": "BoxCollider"},
      {"type": "AnimationPlayer", "autoplay": "a", "clips": [{"name": "a", "length": 1, "loop": true,
       "tracks": [{"path": "", "property": "x", "keys": [[0, 0], [1, 1]]}]}]}]})"));
  ASSERT_NE(o, nullptr);
  tw.run().frame();
  // Shows the collider was really listed, so that the zero below means it was removed.
  EXPECT_EQ(world().physics().size(), 1u);
  world().destroy(*o);
  tw.run().frames(2);
  EXPECT_EQ(world().physics().size(), 0u);
  EXPECT_TRUE(world().roots().empty());
  // One tick from the frame before destroy(), none from the two after it.
  EXPECT_EQ(seen("o.tick"), 1u);
}

TEST_F(Lifetime, PauseAndQuitHooksMayAddSiblingsWhileTheWorldWalksTheTree) {
  // Enough new siblings (or roots) to move the vector the walk is in.
  auto addSiblings = [this](Probe& p) {
    for (int i = 0; i < 40; ++i) probe(p.object().parent()->createChild("new"));
  };
  auto addRoots = [this](Probe& p) {
    for (int i = 0; i < 40; ++i) probe(p.world().createRoot("new"));
  };
  struct Case {
    const char* hook;
    std::function<void(Probe&)> add;
  };
  const std::vector<Case> cases = {
      {"pause", addSiblings}, {"quit", addSiblings}, {"pause", addRoots}, {"quit", addRoots}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    TestWorld local;
    trace.clear();
    GameObject& top = local.world().createRoot("top");
    Probe& first = probe(top.createChild("first"));
    probe(top.createChild("second"));
    probe(local.world().createRoot("after"));
    const std::string hook = c.hook;
    auto once = [&, done = false]() mutable {
      if (!std::exchange(done, true)) c.add(first);
    };
    if (hook == "pause")
      first.on_pause = once;
    else
      first.on_quit = once;
    local.run().frame();
    if (hook == "pause")
      local.world().setPaused(true);
    else
      local.world().quit();
    local.run().frame();
    EXPECT_EQ(seen("first." + hook), 1u);
    // "second" follows the caller among its siblings and "after" is a later root, so together they
    // show that the walk goes on whichever vector was moved.
    EXPECT_EQ(seen("second." + hook), 1u);
    EXPECT_EQ(seen("after." + hook), 1u);
    EXPECT_EQ(seen("new." + hook), 0u) << "what a hook adds is not in this walk";
  }
}

TEST_F(Lifetime, ARoutineRunningAnotherComponentsCodeEndsWhenThatComponentIsDestroyed) {
  Probe& owner = root("owner");
  Probe& other = root("other");
  tw.run().frame();
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  // Moving leaves the test without a strong reference of its own, so `watch` expires when the
  // routine's frame lets go.
  owner.startRoutine(other.steps(std::move(held)));
  tw.run().frames(2);
  // One step at startRoutine() and one in each of the two frames: 1 + 2 = 3.
  EXPECT_EQ(seen("other.step"), 3u);
  world().destroy(other.object());
  tw.run().frames(3);
  EXPECT_EQ(seen("other.step"), 3u) << "no step after its component is destroyed";
  EXPECT_EQ(world().routineCount(), 0u);
  EXPECT_TRUE(watch.expired()) << "the routine's frame is released";
  // The routine was started on the owner, yet the owner's survival does not keep it going.
  EXPECT_TRUE(owner.alive());
}

TEST_F(Lifetime, ARoutineAwaitingAnotherComponentsRoutineEndsWithThatComponentToo) {
  struct Outer {
    static Routine run(Probe* other, std::vector<std::string>* trace) {
      // steps() loops without end, so this await can finish only by being torn down, and the line
      // after it must not run.
      co_await other->steps(nullptr);
      trace->push_back("outer resumed");
    }
  };
  Probe& owner = root("owner");
  Probe& other = root("other");
  tw.run().frame();
  owner.startRoutine(Outer::run(&other, &trace));
  tw.run().frame();
  world().destroy(other.object());
  tw.run().frames(3);
  // One step at the start and one in the frame before destroy(), 1 + 1 = 2; the three later frames
  // add none.
  EXPECT_EQ(seen("other.step"), 2u);
  EXPECT_EQ(seen("outer resumed"), 0u);
  EXPECT_EQ(world().routineCount(), 0u);
}

}  // namespace
}  // namespace kaiwa
