#pragma once
// The shipped main scene in a headless world for the benchmarks: the data file is answered by a
// scripted fetch from the content folder (no network in any figure), progress stays in memory,
// services are recording doubles and the log is kept quiet. Also the thread CPU clock the frame
// figures are read from.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/services/recording_services.h"
#include "engine/store/preference_store.h"

namespace kaiwa::bench {

inline const std::string kSource = KAIWA_SOURCE_DIR;
inline const std::string kResources = kSource + "/content/Resources";

struct ShippedGame {
  explicit ShippedGame(uint64_t seed = 1);
  Log log;
  ComponentRegistry registry;
  Settings settings;
  ScriptedFetcher fetch;
  PreferenceStore store;
  RecordingServices services;
  std::unique_ptr<World> world;  // the main scene is loaded; no frame has run
};

// CPU seconds of the calling thread.
double threadSeconds();

// Puts the median and 99th percentile of `samples` (seconds of single frames) on `state` as
// the counters median_ms and p99_ms; sorts `samples`.
void reportFrameTimes(benchmark::State& state, std::vector<double>& samples);

}  // namespace kaiwa::bench
