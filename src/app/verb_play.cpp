#include <iostream>

#include "app/host.h"
#include "app/verbs.h"
#include "engine/headless/headless_platform.h"
#include "engine/net/content_server.h"
#include "engine/net/web_url.h"
#include "game/core/state_trace.h"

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
  // Without a data URL the game serves its own content folder on a free loopback port.
  ContentServer server(host->log());
  std::string url = host->settings().getString("data_url");
  if (url.empty()) {
    if (!server.start(host->contentDir() + "/server", "127.0.0.1", 0, error)) {
      std::cerr << "kaiwa: content server: " << error << "\n";
      return 1;
    }
    url = server.baseUrl() + "/Velmar/php/dataJson.txt";
    host->settings().set("data_url", url);
  } else if (std::string problem = webUrlProblem(url); !problem.empty()) {
    std::cerr << "kaiwa: data URL " << webUrlForLog(url) << ": " << problem << "\n";
    return 1;
  }
  auto world = host->makeWorld({450.0f, 800.0f});
  if (!world->loadScene(options.demo ? "Scenes/Demo" : "Scenes/Main")) return 1;
  if (options.trace_state && !options.demo && !game::attachStateTrace(*world, std::cout)) return 1;
  HeadlessRunner runner(*world);
  for (long long f = 0; world->running() && (options.frames < 0 || f < options.frames); ++f) runner.frame();
  return 0;
}

}  // namespace kaiwa::app
