// Hooks that change the tree under the walk that called them: a start hook that destroys its
// sibling or its parent, a tick of a child that destroys the clone it belongs to, a late tick
// that adds children, a message whose handler destroys its sender, a routine that destroys its
// own object. Run under AddressSanitizer these catch any use of freed memory; the checks say
// what a destroyed object must no longer do.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

using testing::TestWorld;

// Notes each hook as "name.hook"; `on` lets a case act inside any hook by name.
class Hostile : public Component {
 public:
  using Act = std::function<void(Hostile&, const std::string&)>;
  Hostile(std::vector<std::string>& trace_to, Act& act) : trace(&trace_to), on(&act) {}
  unsigned frameHooks() const override { return kTick | kLateTick; }
  void onCreate() override { hook("create"); }
  void onStart() override { hook("start"); }
  void tick() override { hook("tick"); }
  void lateTick() override { hook("late"); }
  void onPause(bool paused) override { hook(paused ? "pause" : "resume"); }
  void onQuit() override { hook("quit"); }
  bool receive(std::string_view message, const MessageArg&) override {
    hook("msg:" + std::string(message));
    return true;
  }
  Routine selfDestroying() {
    hook("routine");
    co_await nextFrame();
    world().destroy(object());
    hook("routine after destroy");
    co_await nextFrame();
    hook("routine resumed after destroy");
  }
  void hook(const std::string& what) {
    trace->push_back(object().name() + "." + what);
    (*on)(*this, object().name() + "." + what);
  }

  std::vector<std::string>* trace;
  Act* on;
};

// Destroys the object at `path` if it is still there (a hook may run again in a later frame).
void kill(World& w, const char* path) {
  if (GameObject* o = w.find(path)) w.destroy(*o);
}

struct Case {
  const char* name;
  // Acts inside the hook named (e.g. "b.start"); runs for every hook.
  std::function<void(Hostile&, const std::string&, World&)> act;
  // Hooks that must never be seen, and hooks that must be.
  std::vector<std::string> never, seen;
};

TEST(HostileHooks, AHookMayAddOrDestroyAnythingAndTheDeadStaySilent) {
  const Case cases[] = {
      {"a start hook destroys the sibling that starts after it",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "a.start") kill(w, "root/b");
       },
       {"b.start", "b.tick", "b.late"},
       {"a.tick", "c.start"}},
      {"a start hook destroys its parent, and so itself",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "b.start") kill(w, "root");
       },
       {"root.tick", "a.tick", "b.tick", "c.start", "c.tick"},
       {"b.start"}},
      {"a child's tick destroys the clone it belongs to",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "c.tick") kill(w, "root");
       },
       {"root.late", "a.late", "b.late", "c.late"},
       {"c.tick"}},
      {"a late tick adds children, which start next frame and never tick before",
       [](Hostile& self, const std::string& h, World&) {
         if (h == "a.late" && !self.object().find("x")) {
           GameObject& x = self.object().createChild("x");
           x.attach(std::make_unique<Hostile>(*self.trace, *self.on));
         }
       },
       {},
       {"x.create", "x.start", "x.tick"}},
      {"a message handler destroys its sender, which goes on after the send",
       [](Hostile& self, const std::string& h, World& w) {
         if (h == "a.tick" && self.alive()) {
           w.send("root/b", "ping");
           // The sender is dead but its memory holds until the frame's end.
           self.trace->push_back(self.object().name() + std::string(".after send ") +
                                 (self.alive() ? "alive" : "dead"));
         }
         if (h == "b.msg:ping") kill(w, "root/a");
       },
       {"a.late", "a.after send alive"},
       {"b.msg:ping", "a.after send dead"}},
      {"a handler sends to an object destroyed by the previous handler",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "root.tick") w.send("root/a", "one");
         if (h == "a.msg:one") {
           kill(w, "root/b");
           w.send("root/b", "two");
         }
       },
       {"b.msg:two"},
       {"a.msg:one"}},
      {"a routine destroys its own object and is ended with it",
       [](Hostile& self, const std::string& h, World& w) {
         if (h == "b.start") w.startRoutine(self, self.selfDestroying());
       },
       {"b.routine resumed after destroy"},
       {"b.routine", "b.routine after destroy"}},
      {"a pause hook destroys a sibling that has not heard the pause yet",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "a.pause") kill(w, "root/c");
       },
       {"c.pause"},
       {"a.pause", "b.pause"}},
      {"a quit hook destroys the whole tree",
       [](Hostile&, const std::string& h, World& w) {
         if (h == "a.quit") kill(w, "root");
       },
       {"c.quit"},
       {"a.quit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> trace;
    Hostile::Act on;
    TestWorld tw;
    World& w = tw.world();
    on = [&](Hostile& self, const std::string& h) { c.act(self, h, w); };
    auto add = [&](GameObject& o) -> GameObject& {
      o.attach(std::make_unique<Hostile>(trace, on));
      return o;
    };
    GameObject& root = add(w.createRoot("root"));
    for (const char* name : {"a", "b", "c"}) add(root.createChild(name));
    tw.run().frames(3);
    w.setPaused(true);
    w.setPaused(false);
    tw.run().frames(2);
    w.quit();
    tw.run().frame();
    for (const std::string& h : c.never)
      EXPECT_EQ(std::count(trace.begin(), trace.end(), h), 0) << h;
    for (const std::string& h : c.seen)
      EXPECT_NE(std::count(trace.begin(), trace.end(), h), 0) << h;
  }
}

}  // namespace
}  // namespace kaiwa
