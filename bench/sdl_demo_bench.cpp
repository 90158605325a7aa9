// Frame CPU time of the demo scene at 450 x 800: the world's frame, the draw list and the
// drawing through the scene renderer into a software surface (the window's drawing code, on
// the CPU, so the figure does not depend on a GPU driver). Each benchmark reports the median
// and the 99th percentile of single frames' thread CPU time as counters. The baseline is a
// frame of the same world with the demo hidden (the camera's clear only), measured in the
// same run, so the figures can be read as ratios.
//
//   build/release/kaiwa_bench --benchmark_filter=Demo

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/input/scroll_view.h"
#include "engine/log/log.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/scene_renderer.h"
#include "shipped_game.h"

namespace kaiwa {
namespace {

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

using bench::threadSeconds;

enum class Motion { Still, Scrolling, Hidden };

// The demo world and a software canvas of the window's size.
struct Demo {
  Demo() {
    log.setEcho(false);
    registerEngineComponents(registry);
    WorldSetup setup;
    setup.log = &log;
    setup.registry = &registry;
    setup.resource_root = kResources;
    world = std::make_unique<World>(std::move(setup));
    world->loadScene("Scenes/Demo");
    TTF_Init();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    scene = std::make_unique<sdl::SceneRenderer>(
        renderer, kResources, sdl::findJapaneseFont("Noto Sans CJK JP", log), log);
    scroll = world->findComponent<ScrollView>("Demo/Scroll View");
  }
  ~Demo() {
    scene.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
  }
  void frame(Motion motion, long long n) {
    if (motion == Motion::Scrolling && scroll) {
      // Up and down through the whole list: every frame shows other rows.
      float span = scroll->maxScroll();
      float phase = static_cast<float>(n % 240) / 120.0f;
      scroll->setScrollPosition(span * (phase < 1.0f ? phase : 2.0f - phase));
    }
    world->runFrame(platform);
    scene->draw(buildDrawList(*world, {450.0f, 800.0f}));
  }

  Log log;
  ComponentRegistry registry;
  std::unique_ptr<World> world;
  HeadlessPlatform platform;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::SceneRenderer> scene;
  ScrollView* scroll = nullptr;
};

void demoFrame(benchmark::State& state, Motion motion) {
  Demo demo;
  if (motion == Motion::Hidden) demo.world->find("Demo")->setActive(false);
  for (int i = 0; i < 30; ++i) demo.frame(motion, i);  // warm the caches: fonts, texts, textures
  std::vector<double> samples;
  long long n = 0;
  for (auto _ : state) {
    double t0 = threadSeconds();
    demo.frame(motion, n++);
    samples.push_back(threadSeconds() - t0);
  }
  bench::reportFrameTimes(state, samples);
}

// What an idle window frame costs: the world's frame and the draw list compared with the last.
void demoIdleFrame(benchmark::State& state) {
  Demo demo;
  demo.frame(Motion::Still, 0);
  std::vector<DrawCommand> last = buildDrawList(*demo.world, {450.0f, 800.0f});
  std::vector<double> samples;
  for (auto _ : state) {
    double t0 = threadSeconds();
    demo.world->runFrame(demo.platform);
    std::vector<DrawCommand> now = buildDrawList(*demo.world, {450.0f, 800.0f});
    benchmark::DoNotOptimize(now == last);
    samples.push_back(threadSeconds() - t0);
  }
  bench::reportFrameTimes(state, samples);
}

BENCHMARK_CAPTURE(demoFrame, BaselineClearOnly, Motion::Hidden)->Name("DemoBaselineClearOnly");
BENCHMARK_CAPTURE(demoFrame, Still, Motion::Still)->Name("DemoFrameStill");
BENCHMARK_CAPTURE(demoFrame, Scrolling, Motion::Scrolling)->Name("DemoFrameScrolling");
BENCHMARK(demoIdleFrame)->Name("DemoFrameIdleSkipped");

}  // namespace
}  // namespace kaiwa
