/*
 * Assembles the world the game benchmarks run in and turns their frame timings into counters. The
 * constructor prepares the log, registry, settings, fetcher and store before handing the world
 * their addresses, so these members must outlive it.
 */
#include "shipped_game.h"

#include <time.h>

#include <algorithm>

#include "engine/core/file_io.h"
#include "game/register_components.h"

namespace kaiwa::bench {

ShippedGame::ShippedGame(uint64_t seed) : store(log) {
  log.setEcho(false);
  registerEngineComponents(registry);
  game::registerGameComponents(registry);
  settings.set("data_url", "http://content.bench/Velmar/php/dataJson.txt");
  // An unreadable file is answered as a successful fetch with an empty body, not as a failed one.
  fetch.script("/Velmar/php/dataJson.txt",
               ScriptedFetcher::Result::ok(
                   readFile(kSource + "/content/server/Velmar/php/dataJson.txt").value_or("")));
  store.open(":memory:");
  WorldSetup setup;
  setup.log = &log;
  setup.registry = &registry;
  setup.resource_root = kResources;
  setup.services = services.bundle();
  setup.store = &store;
  setup.fetch = &fetch;
  setup.settings = &settings;
  setup.seed = seed;
  world = std::make_unique<World>(std::move(setup));
  world->loadScene("Scenes/Main");
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void reportFrameTimes(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // Rounds the rank down without interpolating: of 100 sorted samples, 0.99 * 99 = 98.01 reads
  // index 98, the second largest.
  auto at = [&](double q) {
    return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))];
  };
  state.counters["median_ms"] = at(0.5) * 1e3;
  state.counters["p99_ms"] = at(0.99) * 1e3;
}

}  // namespace kaiwa::bench
