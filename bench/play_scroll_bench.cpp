// Frame CPU time of the play scene at 450 x 800 while its timeline keeps scrolling: a stage
// of 255 rows is read from the first row to the last with a press of next as soon as each
// scroll has ended, so nearly every frame moves the whole timeline, and the last rows run
// with 255 entries built. Each frame is the world's frame, the draw list and the drawing
// through the scene renderer into a software surface in a window's format (the window's
// drawing code on the CPU).
// Reported as the median and 99th percentile of single frames' thread CPU time, beside a
// baseline of the same world at the title, measured in the same run; and the same with the
// `reduced_motion` setting, which leaves out the typing bubble and the pop-in.
//
//   build/release/kaiwa_bench --benchmark_filter=Play

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"
#include "game/data/data_tables.h"
#include "game/input/input_code.h"
#include "game/input/input_codes.h"
#include "game/register_components.h"
#include "game/scenes/play_code.h"
#include "shipped_game.h"

namespace kaiwa {
namespace {

using bench::kResources;
using bench::threadSeconds;

// The real main scene with the shipped data file, a store in memory and recording services.
struct PlayBench : bench::ShippedGame {
  PlayBench() {
    main = world->findComponent<game::MainProcessCode>(game::MainProcessCode::kPath);
    input = world->findComponent<game::InputCode>("System/InputCode");
    play = world->findComponent<game::PlayCode>(game::PlayCode::kPath);
    TTF_Init();
    // The format of a window's surface on a 24-bit display, which picks SDL's blitters.
    surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    scene = std::make_unique<sdl::SceneRenderer>(
        renderer, kResources, sdl::findJapaneseFont("Noto Sans CJK JP", log), log);
    scene->setCacheFormat(SDL_PIXELFORMAT_RGB888);
    scene->setSoftwareOutput([s = surface] { return s; });
    for (int i = 0; i < 600 && !(main->main_state == game::MainProcessCode::STATE_INTRO &&
                                 main->change_state == 0);
         ++i)
      frame();
    main->data().TRAP_CENTER_COUNT = 1 << 30;  // no centre popup to close
  }
  ~PlayBench() {
    scene.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
  }
  bool ok() const { return main && input && play && main->main_state != 0; }
  // Stage 1 as 255 rows of the shipped stage's messages, over and over.
  void longStage() {
    game::DataCode& data = main->data();
    game::StoryTable* table = data.storyTable(0);
    std::vector<std::string> mes;
    for (int r = 0; r < game::DataCode::STORY_MAX; ++r)
      if (auto m = data.getDataStory_MES(0, r); m && !m->empty()) mes.emplace_back(*m);
    for (size_t r = 0; r + 1 < static_cast<size_t>(game::DataCode::STORY_MAX); ++r) {
      table->set(r * 5 + 1, std::to_string(r % 2));
      table->set(r * 5 + 2, std::to_string(r % 4));
      table->set(r * 5 + 3, mes.empty() ? "..." : mes[r % mes.size()]);
      table->set(r * 5 + 4, "");
    }
  }
  void enterStage() {
    main->selected_stage = 0;
    main->setChangeState(game::MainProcessCode::STATE_PLAY, 0);
    for (int i = 0; i < 900 && (main->change_state != 0 || main->play_wait_timer < 1.0f); ++i)
      frame();
    input->input_status[0] = game::INPUT_BUTTON_OK;
    frame();
  }
  // Presses next whenever the timeline rests; back to row 0 after the last.
  void keepScrolling() {
    if (main->change_state != 0 || play->content_scroll) return;
    if (play->content_step >= play->content_max - 1) {
      play->init();
      main->hidePlayWait();
      return;
    }
    input->input_status[0] = game::INPUT_BUTTON_NEXT;
  }
  void frame() {
    world->runFrame(platform);
    scene->draw(buildDrawList(*world, {450.0f, 800.0f}));
  }

  HeadlessPlatform platform;
  game::MainProcessCode* main = nullptr;
  game::InputCode* input = nullptr;
  game::PlayCode* play = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<sdl::SceneRenderer> scene;
};

enum class Motion { On, Reduced };

void playFrame(benchmark::State& state, bool scrolling, Motion motion = Motion::On) {
  PlayBench b;
  // Read on use: with motion on, every other press brings a typed message rather than a step.
  b.settings.set("reduced_motion", motion == Motion::Reduced ? "true" : "false");
  if (!b.ok()) {
    state.SkipWithError("the game did not reach the title");
    return;
  }
  if (scrolling) {
    b.longStage();
    b.enterStage();
  }
  for (int i = 0; i < 30; ++i) b.frame();  // warm the caches: fonts, texts, textures
  std::vector<double> samples;
  long long scroll_frames = 0;
  const sdl::SceneRenderer::CacheCounts before = b.scene->cacheCounts();
  for (auto _ : state) {
    if (scrolling) b.keepScrolling();
    double t0 = threadSeconds();
    b.frame();
    samples.push_back(threadSeconds() - t0);
    scroll_frames += b.play->content_scroll ? 1 : 0;
  }
  bench::reportFrameTimes(state, samples);
  // Frames that took the still bottom of the picture from the layer cache, and frames drawn
  // only where they changed.
  const sdl::SceneRenderer::CacheCounts& after = b.scene->cacheCounts();
  const double frames = static_cast<double>(std::max<size_t>(samples.size(), 1));
  state.counters["cached_share"] = static_cast<double>(after.reuses - before.reuses) / frames;
  state.counters["repainted_share"] =
      static_cast<double>(after.repaints - before.repaints) / frames;
  if (scrolling)
    state.counters["scrolling_share"] =
        static_cast<double>(scroll_frames) / static_cast<double>(samples.size());
}

BENCHMARK_CAPTURE(playFrame, BaselineTitle, false)->Name("PlayBaselineTitle");
BENCHMARK_CAPTURE(playFrame, Scrolling, true)->Name("PlayFrameScrollingFullTimeline");
BENCHMARK_CAPTURE(playFrame, ScrollingReducedMotion, true, Motion::Reduced)
    ->Name("PlayFrameScrollingFullTimelineReducedMotion");

}  // namespace
}  // namespace kaiwa
