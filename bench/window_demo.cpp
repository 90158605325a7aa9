// The demo scene in a real window, driven by the sdl back end exactly as the game's play
// verb drives it: `kaiwa_bench window-demo [--frames N] [--screenshot-at F:FILE]...
// [--size WxH] [--no-audio] [--software]`. Exists so the back end can be measured and looked at on
// its own.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/sdl/library_versions.h"
#include "engine/sdl/sdl_platform.h"

namespace kaiwa::bench {

int runWindowDemo(int argc, char** argv) {
  sdl::SdlOptions options;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--frames" && has_value) {
      options.max_frames = std::atoll(argv[++i]);
    } else if (a == "--screenshot-at" && has_value) {
      const Result<sdl::ScreenshotRequest> shot = sdl::parseScreenshotRequest(argv[++i]);
      if (!shot) {
        std::fprintf(stderr, "window-demo: %s\n", shot.reason().c_str());
        return 2;
      }
      options.screenshots.push_back(*shot);
    } else if (a == "--size" && has_value) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return 2;
    } else if (a == "--no-audio") {
      options.audio = false;
    } else if (a == "--software") {
      options.renderer = sdl::SdlOptions::Renderer::Software;
    } else {
      std::fprintf(stderr, "window-demo: unknown argument '%s'\n", a.c_str());
      return 2;
    }
  }
  Log log;
  const std::string resources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";
  std::string error;
  auto platform = sdl::SdlPlatform::create(options, resources, log, &error);
  if (!platform) {
    log.write("window-demo: " + error);
    return 1;
  }
  log.write("window-demo: " + sdl::libraryVersions(platform->font()));
  ComponentRegistry registry;
  registerEngineComponents(registry);
  WorldSetup setup;
  setup.log = &log;
  setup.registry = &registry;
  setup.resource_root = resources;
  setup.screen_size = platform->outputSize();
  World world(std::move(setup));
  if (!world.loadScene("Scenes/Demo")) return 1;
  return sdl::runWindowed(world, *platform);
}

}  // namespace kaiwa::bench
