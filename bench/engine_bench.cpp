// The engine's own costs: one headless frame of a large world, cloning a template, and the
// game's title screen as the engine runs it (one headless frame, one draw list).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/file_io.h"
#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/physics/box_collider.h"
#include "engine/render/draw_list.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"
#include "game/register_components.h"
#include "shipped_game.h"

namespace kaiwa {
namespace {

// Builds a world, brings it to a known state outside the timed loop, then times one operation per
// iteration. Two benchmarks use a bare world holding only engine components and a counting
// component; the other two start the shipped game and run it until its title state. Frames go
// through a HeadlessRunner that refers to the world, so the world must outlive it. Object,
// collider and command counts are reported beside the times to show how much work a figure stands
// for.
class Ticker : public Component {
 public:
  unsigned frameHooks() const override { return kTick | kLateTick; }
  void tick() override { ++ticks; }
  void lateTick() override { ++ticks; }
  long ticks = 0;
};

// The world gets raw pointers to the log and the registry, so both are declared before it: members
// are destroyed in reverse order, and the world goes first.
struct BenchWorld {
  BenchWorld() {
    log.setEcho(false);
    registerEngineComponents(registry);
    registry.add<Ticker>("Ticker");
    WorldSetup setup;
    setup.log = &log;
    setup.registry = &registry;
    world = std::make_unique<World>(std::move(setup));
  }
  Log log;
  ComponentRegistry registry;
  std::unique_ptr<World> world;
};

// 2,000 objects in rows of 20 under 100 panels, each with a ticking component; 300 colliders.
void BM_HeadlessFrame2000Objects300Colliders(benchmark::State& state) {
  BenchWorld b;
  World& w = *b.world;
  int colliders = 0;
  // Each panel and its 19 children make 20 objects, 2,000 in all. Panels stand on a 10 by 10 grid:
  // p = 37 lands at (7, 3). Only the children get a Ticker.
  for (int p = 0; p < 100; ++p) {
    GameObject& panel = w.createRoot("panel" + std::to_string(p));
    panel.setLocalPosition({static_cast<float>(p % 10), static_cast<float>(p / 10)});
    for (int i = 0; i < 19; ++i) {
      GameObject& o = panel.createChild("item" + std::to_string(i));
      o.setLocalPosition({0.05f * static_cast<float>(i), 0.0f});
      o.addComponent<Ticker>();
      // Within a panel, i = 0, 6, 12 and 18 qualify, so four colliders each; the cap of 300 is
      // reached after 75 panels and the last 25 have none.
      if (colliders < 300 && i % 6 == 0) {
        o.addComponent<BoxCollider>().size = {0.5f, 0.5f};
        ++colliders;
      }
    }
  }
  HeadlessRunner runner(w);
  // One frame runs untimed, so work done only on the first frame stays out of the figure.
  runner.frame();
  Vec2 probe{4.5f, 4.5f};
  for (auto _ : state) {
    runner.frame();
    benchmark::DoNotOptimize(w.physics().overlapPoint(probe));
  }
  state.counters["objects"] = static_cast<double>(w.liveObjectCount());
  state.counters["colliders"] = static_cast<double>(w.physics().size());
}
BENCHMARK(BM_HeadlessFrame2000Objects300Colliders)->Unit(benchmark::kMicrosecond);

Json makeTemplate(int objects) {
  // A panel of 10 groups of (objects / 10 - 1) items, each with a sprite, some with colliders.
  std::string s =
      R"({"name": "panel", "components": [{"type": "Sprite", "size": [10, 10]}], "children": [)";
  // For 200 objects this gives 19 items per group: 10 groups of 20 objects, plus the root panel,
  // 201 in all. The division drops remainders, so 205 gives the same template.
  int per_group = objects / 10 - 1;
  for (int g = 0; g < 10; ++g) {
    if (g) s += ",";
    s += R"({"name": "group)" + std::to_string(g) + R"(", "position": [0, )" + std::to_string(g) +
         R"(], "children": [)";
    for (int i = 0; i < per_group; ++i) {
      // JSON allows no trailing comma, so the separator goes before every element except the
      // first.
      if (i) s += ",";
      s += R"({"name": "INPUT_BUTTON_CELL_)" + std::to_string(i) + R"(", "position": [0.1, 0.2],
              "components": [{"type": "Sprite", "size": [1, 0.5], "color": [1, 0.5, 0.5, 1], "corner_radius": 0.1},
                             {"type": "TextLabel", "text": "text", "font_size": 0.3})" +
           (i % 3 == 0 ? std::string(R"(, {"type": "BoxCollider", "size": [1, 0.5]})")
                       : std::string()) +
           "]}";
    }
    s += "]}";
  }
  s += "]}";
  return parseJson(s).value;
}

void BM_Clone200ObjectTemplate(benchmark::State& state) {
  BenchWorld b;
  Json t = makeTemplate(200);
  HeadlessRunner runner(*b.world);
  for (auto _ : state) {
    GameObject* o = b.world->instantiateJson(t);
    benchmark::DoNotOptimize(o);
    // Destroying the clone and running the frame after it are untimed, which leaves
    // instantiateJson as the measured work and keeps clones from piling up across iterations.
    state.PauseTiming();
    b.world->destroy(*o);
    runner.frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Clone200ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The shipped main scene, its data file served by a script, run until the title shows.
struct TitleWorld : bench::ShippedGame {
  TitleWorld() {
    runner = std::make_unique<HeadlessRunner>(*world);
    auto* main = world->findComponent<game::MainProcessCode>(game::MainProcessCode::kPath);
    const bool reached = runner->until(
        [main] { return main && main->main_state == game::MainProcessCode::STATE_INTRO; }, 600);
    runner->frames(60);  // past the fade into the title
    // The state is checked again because the 60 extra frames could have moved the game on. Testing
    // reached first also guards the pointer: it is true only if main was found.
    on_title = reached && main->main_state == game::MainProcessCode::STATE_INTRO;
  }
  std::unique_ptr<HeadlessRunner> runner;
  bool on_title = false;
};

void BM_HeadlessTitleFrame(benchmark::State& state) {
  TitleWorld t;
  // After SkipWithError the benchmark loop runs no iterations, so the function can carry on
  // without returning.
  if (!t.on_title) state.SkipWithError("the game did not reach the title");
  for (auto _ : state) t.runner->frame();
  state.counters["objects"] = static_cast<double>(t.world->liveObjectCount());
}
BENCHMARK(BM_HeadlessTitleFrame)->Unit(benchmark::kMicrosecond);

// What the window back end does on a frame that changed: the title's draw list, rebuilt.
void BM_TitleDrawList(benchmark::State& state) {
  TitleWorld t;
  if (!t.on_title) state.SkipWithError("the game did not reach the title");
  size_t commands = 0;
  // No frame runs between iterations, so the cost of advancing the game is not in this figure.
  for (auto _ : state) {
    std::vector<DrawCommand> list = buildDrawList(*t.world, {450.0f, 800.0f});
    commands = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_TitleDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kaiwa
