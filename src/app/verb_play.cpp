#include <algorithm>
#include <iostream>

#include "app/data_url.h"
#include "app/host.h"
#include "app/verbs.h"
#include "bots/key_presses.h"
#include "engine/headless/headless_platform.h"
#include "engine/net/content_server.h"
#include "engine/sdl/sdl_platform.h"
#include "engine/sdl/window_memory.h"
#include "game/core/main_process_code.h"
#include "game/core/state_trace.h"

namespace kaiwa::app {

int notYet(const char* verb) {
  std::cerr << "kaiwa " << verb << ": not available yet\n";
  return kExitUsage;
}

int hostFailureCode(const std::string& error) {
  return error.rfind("--set: ", 0) == 0 ? kExitUsage : kExitFailure;
}

namespace {

bool loadGame(World& world, const PlayOptions& options) {
  if (!world.loadScene(options.demo ? sdl::kDemoScene : "Scenes/Main")) return false;
  // A main scene that lacks a part the game needs has stopped the world before its first
  // frame; each missing part is already in the log, and the program fails.
  if (auto* main = world.findComponent<game::MainProcessCode>(game::MainProcessCode::kPath);
      main && !main->startupProblems().empty()) {
    std::cerr << "kaiwa: the main scene is broken (" << main->startupProblems().size()
              << " missing parts, see the log)\n";
    return false;
  }
  if (options.trace_state && !options.demo && !game::attachStateTrace(world, std::cout))
    return false;
  return true;
}

}  // namespace

int runPlay(const CommonOptions& common, const PlayOptions& options) {
  HostOptions host_options{common.content_dir, common.overrides, common.prefs_path};
  host_options.verbose = options.verbose;
  Result<std::unique_ptr<Host>> created = Host::create(host_options);
  if (!created) {
    std::cerr << "kaiwa: " << created.reason() << "\n";
    return hostFailureCode(created.reason());
  }
  std::unique_ptr<Host> host = std::move(created).value();
  std::string error;
  ContentServer server(host->log());
  auto serve = [&] {
    const std::string problem = serveContentIfNoUrl(*host, server);
    if (!problem.empty()) std::cerr << "kaiwa: " << problem << "\n";
    return problem.empty();
  };
  if (std::string problem = checkDataUrl(*host, options.data_url); !problem.empty()) {
    std::cerr << "kaiwa: " << problem << "\n";
    return dataUrlFailureCode(problem);
  }

  if (options.headless) {
    if (!serve()) return kExitFailure;
    host->logStartup(std::nullopt);
    auto world = host->makeWorld({450.0f, 800.0f});
    if (!loadGame(*world, options)) return 1;
    HeadlessRunner runner(*world);
    long long ran = 0;
    for (; world->running() && (options.frames < 0 || ran < options.frames); ++ran) runner.frame();
    // The program ends as the window's would: the quit hooks run (reminders are scheduled).
    // After no frame at all there is nothing for them to do.
    if (world->running() && ran > 0) {
      world->quit();
      runner.frame();
    }
    return 0;
  }

  sdl::SdlOptions window;
  window.font_family = host->settings().getString("font_family", window.font_family);
  window.max_frames = options.frames;
  const Result<sdl::SdlOptions::Renderer> renderer =
      sdl::parseRendererSetting(host->settings().getString("renderer"));
  if (!renderer) {
    std::cerr << "kaiwa: " << renderer.reason() << "\n";
    return kExitUsage;
  }
  window.renderer = *renderer;
  // The window as it was left, unless the settings ask for a size; any shape can be tried:
  // the camera keeps the design shape inside it.
  const std::string placement_file =
      host->stateDir().empty() ? std::string() : host->stateDir() + "/" + sdl::kWindowFile;
  const bool sized = host->settings().has("window_width") || host->settings().has("window_height");
  if (!placement_file.empty() && !sized) {
    if (auto remembered = sdl::readWindowPlacement(placement_file)) {
      window.width = remembered->width;
      window.height = remembered->height;
      window.x = remembered->x;
      window.y = remembered->y;
      window.fullscreen = remembered->fullscreen;
    }
  }
  window.width = static_cast<int>(
      std::clamp<long long>(host->settings().getInt("window_width", window.width), 64, 8192));
  window.height = static_cast<int>(
      std::clamp<long long>(host->settings().getInt("window_height", window.height), 64, 8192));
  for (const std::string& request : options.screenshots) {
    const Result<sdl::ScreenshotRequest> shot = sdl::parseScreenshotRequest(request);
    if (!shot) {
      std::cerr << "kaiwa: --screenshot-at " << request << ": " << shot.reason() << "\n";
      return kExitUsage;
    }
    window.screenshots.push_back(*shot);
  }
  auto platform = sdl::SdlPlatform::create(window, host->resourceRoot(), host->log(), &error);
  if (!platform) {
    std::cerr << "kaiwa: " << error << "\n";
    return 1;
  }
  // Only now, with the window made: no thread of ours runs during SDL's video start-up.
  if (!serve()) return kExitFailure;
  host->logStartup(platform->font());
  auto world = host->makeWorld(platform->outputSize(), Host::Desktop::Window);
  if (!loadGame(*world, options)) return 1;
  platform->setKeyHandler([](World& w, KeyCommand command) { bots::pressKey(w, command); });
  const int status = sdl::runWindowed(*world, *platform);
  if (!placement_file.empty() && !sdl::writeWindowPlacement(placement_file, platform->placement()))
    host->log().warn("window: cannot remember the window in " + placement_file);
  return status;
}

}  // namespace kaiwa::app
