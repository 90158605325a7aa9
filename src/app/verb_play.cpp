#include <iostream>

#include "app/host.h"
#include "app/verbs.h"
#include "engine/headless/headless_platform.h"

namespace kaiwa::app {

int notYet(const char* verb) {
  std::cerr << "kaiwa " << verb << ": not available yet\n";
  return 2;
}

int runPlay(const CommonOptions& common, const PlayOptions& options) {
  if (!options.headless) return notYet("play (window)");
  HostOptions host_options{common.content_dir, common.overrides, common.prefs_path};
  std::string error;
  auto host = Host::create(host_options, error);
  if (!host) {
    std::cerr << "kaiwa: " << error << "\n";
    return 1;
  }
  if (!options.data_url.empty()) host->settings().set("data_url", options.data_url);
  auto world = host->makeWorld({450.0f, 800.0f});
  if (!world->loadScene(options.demo ? "Scenes/Demo" : "Scenes/Main")) return 1;
  HeadlessRunner runner(*world);
  for (long long f = 0; world->running() && (options.frames < 0 || f < options.frames); ++f) runner.frame();
  return 0;
}

}  // namespace kaiwa::app
