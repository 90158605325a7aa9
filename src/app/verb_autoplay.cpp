// `kaiwa autoplay`: the real game, played by the bot of src/bots, headless or in a window.

#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/data_url.h"
#include "app/host.h"
#include "app/verbs.h"
#include "bots/autoplay_bot.h"
#include "bots/stage_list.h"
#include "engine/headless/headless_platform.h"
#include "engine/net/content_server.h"
#include "engine/sdl/sdl_platform.h"
#include "game/core/state_trace.h"

namespace kaiwa::app {

namespace {

int fail(const std::string& message, int code = kExitUsage) {
  std::cerr << "kaiwa autoplay: " << message << "\n";
  return code;
}

}  // namespace

// Option values are checked first, then the host, transcript, window, world and bot are set up in
// that order, and frames run until the world stops. Locals die in reverse order, so the world goes
// before the window, the transcript stream and the host that owns its services.
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options) {
  bots::AutoplayOptions bot;
  const Result<std::vector<int32_t>> stages = bots::parseStageList(options.stages);
  if (!stages) return fail("--stages: " + stages.reason());
  bot.stages = *stages;
  bot.seed = options.seed;
  bot.miss_rate = options.miss_rate;
  bot.hint_rate = options.hint_rate;
  bot.retries = options.retries;
  if (!options.screenshots.empty() && !options.window)
    return fail("--screenshot-at needs --window");

  // A bot's run keeps its progress in memory unless told where, so it never touches the
  // player's own store.
  HostOptions host_options{common.content_dir, common.overrides,
                           common.prefs_path.empty() ? ":memory:" : common.prefs_path,
                           !common.prefs_path.empty()};
  // Without --prefs the host gets ":memory:" and no log file, and its fetch cache folder is empty.
  // With --prefs /tmp/a/p.sqlite the log goes to /tmp/a and fetched copies to /tmp/a/cache.
  Result<std::unique_ptr<Host>> created = Host::create(host_options);
  if (!created) return fail(created.reason(), hostFailureCode(created.reason()));
  std::unique_ptr<Host> host = std::move(created).value();
  host->log().setEcho(options.verbose);
  // Must precede makeWorld, which reads this setting; it replaces a seed from the settings files
  // or --set. With 0 the world draws its own seed, while the bot still receives 0.
  host->settings().set("seed", std::to_string(options.seed));
  ContentServer server(host->log());
  if (std::string problem = checkDataUrl(*host, options.data_url); !problem.empty())
    return fail(problem, dataUrlFailureCode(problem));

  std::ofstream transcript;
  if (!options.transcript.empty()) {
    // Opening empties an existing file, even if a later step fails.
    transcript.open(options.transcript);
    if (!transcript) return fail("--transcript: cannot write " + options.transcript, kExitFailure);
  }
  std::ostream* transcript_out = options.transcript.empty() ? nullptr : &transcript;

  std::unique_ptr<sdl::SdlPlatform> platform;
  if (options.window) {
    sdl::SdlOptions window;
    window.font_family = host->settings().getString("font_family", window.font_family);
    const Result<sdl::SdlOptions::Renderer> renderer =
        sdl::parseRendererSetting(host->settings().getString("renderer"));
    if (!renderer) return fail(renderer.reason());
    window.renderer = *renderer;
    // The window takes the shape of the play verb's, so the bot can be watched at any shape.
    window.width = static_cast<int>(
        std::clamp<long long>(host->settings().getInt("window_width", window.width), 64, 8192));
    // Clamped while still a long long, so the cast to int cannot overflow: 100000 becomes 8192 and
    // 10 becomes 64.
    window.height = static_cast<int>(
        std::clamp<long long>(host->settings().getInt("window_height", window.height), 64, 8192));
    for (const std::string& request : options.screenshots) {
      const Result<sdl::ScreenshotRequest> shot = sdl::parseScreenshotRequest(request);
      if (!shot) return fail("--screenshot-at " + request + ": " + shot.reason());
      window.screenshots.push_back(*shot);
    }
    std::string error;
    platform = sdl::SdlPlatform::create(window, host->resourceRoot(), host->log(), &error);
    if (!platform) return fail(error, kExitFailure);
  }
  // After the window: no thread of ours runs during SDL's video start-up.
  if (std::string problem = serveContentIfNoUrl(*host, server); !problem.empty())
    return fail(problem, kExitFailure);
  host->logStartup(platform ? platform->font() : std::nullopt);
  // The desktop argument stays at Headless even with --window, so the bot's world gets no browser
  // or clipboard, and loading is not held for a first frame.
  auto world = host->makeWorld(platform ? platform->outputSize() : Vec2{450.0f, 800.0f});
  if (!world->loadScene("Scenes/Main")) return fail("no main scene", kExitFailure);
  if (options.trace_state && !game::attachStateTrace(*world, std::cout))
    return fail("no game to trace", kExitFailure);
  // The pointer is not freed here and is read again after the loop, while the world still exists.
  bots::AutoplayBot* player = bots::attachAutoplay(*world, bot, std::cout, transcript_out);
  if (!player) return fail("no game to play", kExitFailure);

  if (platform) {
    sdl::runWindowed(*world, *platform);
  } else {
    HeadlessRunner runner(*world);
    while (world->running()) runner.frame();
  }
  // A negative code after the loop means the world stopped before the bot had settled on a result.
  if (player->exitCode() < 0) {
    std::cout << "autoplay stuck: the game quit before the bot was done\n";
    return 1;
  }
  return player->exitCode();
}

}  // namespace kaiwa::app
