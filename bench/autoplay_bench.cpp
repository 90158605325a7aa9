// The real game played by the autoplay bot, in process, with the shipped data file answered by
// a scripted fetch (no network in the figure).
//
// AutoplayAllStages: all eight stages headless at the fixed 1/60 s frame; the counter
// game_per_wall is game seconds per wall second (goal at least 1000), frames_per_second the
// frames run per wall second.
//
// PlayTimelineScroll: the play scene of stage 1 with its whole timeline revealed, scrolled up
// and down through its full range, one frame per iteration: the world's frame, the draw list
// and the drawing through the window's scene renderer into a software surface of 450 x 800
// (the window's drawing code on the CPU, so the figure does not depend on a GPU or a display).
// Counters: median and 99th percentile of single frames' thread CPU time (goal p99 under 2 ms).
// PlayTimelineStill is the same frame without scrolling, the baseline of the same run.
//
//   build/release/kaiwa_bench --benchmark_filter='Autoplay|PlayTimeline'

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include "bots/autoplay_bot.h"
#include "engine/core/file_io.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/input/scroll_view.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"
#include "game/register_components.h"
#include "game/scenes/play_code.h"
#include "shipped_game.h"

namespace kaiwa {
namespace {

using bench::kResources;
using bench::threadSeconds;

// The main scene with a bot attached, its data file answered from the content folder.
struct BotGame : bench::ShippedGame {
  explicit BotGame(bots::AutoplayOptions options) : ShippedGame(options.seed) {
    bot = bots::attachAutoplay(*world, options, out, nullptr);
  }
  std::ostringstream out;
  bots::AutoplayBot* bot = nullptr;
  HeadlessPlatform platform;
};

void autoplayAllStages(benchmark::State& state) {
  double game = 0.0, wall = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    bots::AutoplayOptions options;
    options.miss_rate = 0.1;
    BotGame g(options);
    auto t0 = std::chrono::steady_clock::now();
    while (g.world->running()) g.world->runFrame(g.platform);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += g.world->clock().time;
    frames += g.world->clock().frame;
    if (g.bot->exitCode() != 0) state.SkipWithError("the bot did not finish");
  }
  state.counters["game_per_wall"] = game / wall;
  state.counters["frames_per_second"] = static_cast<double>(frames) / wall;
  state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(autoplayAllStages)
    ->Name("AutoplayAllStages")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void timelineFrame(benchmark::State& state, bool scrolling) {
  bots::AutoplayOptions options;
  options.stages = {1};
  BotGame g(options);
  // The bot reads stage 1 until its last entry is on screen, then leaves the game to us.
  auto* play = g.world->findComponent<game::PlayCode>(game::PlayCode::kPath);
  for (int i = 0; i < 60 * 600 && g.world->running(); ++i) {
    g.world->runFrame(g.platform);
    if (play && play->content_max > 0 && play->content_step >= play->content_max - 1 &&
        !play->content_scroll)
      break;
  }
  g.bot->setPaused(true);
  ScrollView* scroll = play ? play->scrollView() : nullptr;
  if (!scroll || play->content_step < play->content_max - 1) {
    state.SkipWithError("no full timeline");
    return;
  }
  TTF_Init();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    sdl::SceneRenderer scene(renderer, kResources, sdl::findJapaneseFont("Noto Sans CJK JP", g.log),
                             g.log);
    const float span = scroll->maxScroll();
    long long n = 0;
    auto frame = [&] {
      if (scrolling) {
        // Top to bottom and back in four seconds: every frame shows other rows.
        float phase = static_cast<float>(n % 240) / 120.0f;
        scroll->setScrollPosition(span * (phase < 1.0f ? phase : 2.0f - phase));
      }
      ++n;
      g.world->runFrame(g.platform);
      scene.draw(buildDrawList(*g.world, {450.0f, 800.0f}));
    };
    for (int i = 0; i < 240; ++i) frame();  // every row drawn once: fonts, texts, textures cached
    std::vector<double> samples;
    for (auto _ : state) {
      double t0 = threadSeconds();
      frame();
      samples.push_back(threadSeconds() - t0);
    }
    bench::reportFrameTimes(state, samples);
    state.counters["entries"] = play->content_max;
    state.counters["scroll_span"] = span;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  TTF_Quit();
}
BENCHMARK_CAPTURE(timelineFrame, scrolling, true)
    ->Name("PlayTimelineScroll")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2400);
BENCHMARK_CAPTURE(timelineFrame, still, false)
    ->Name("PlayTimelineStill")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2400);

}  // namespace
}  // namespace kaiwa
