#pragma once
// A headless world for tests: a captured log, the engine's components plus whatever the test
// registers, recording services, and a runner to drive frames and taps.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/headless/headless_platform.h"
#include "engine/log/log.h"
#include "engine/services/recording_services.h"

namespace kaiwa::testing {

struct TestWorldOptions {
  std::string resource_root;
  PreferenceStore* store = nullptr;
  FetchService* fetch = nullptr;
  const Settings* settings = nullptr;
  uint64_t seed = 1;
  // Swaps services of the recording bundle for others (a desktop stand-in under test).
  std::function<void(Services&)> edit_services = {};
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  // Registers more component types; call before building objects that use them.
  ComponentRegistry& registry() { return registry_; }

  World& world() { return *world_; }
  HeadlessRunner& run() { return *runner_; }
  Log& log() { return log_; }
  RecordingServices& services() { return services_; }

 private:
  Log log_;
  ComponentRegistry registry_;
  RecordingServices services_;
  std::unique_ptr<World> world_;
  std::unique_ptr<HeadlessRunner> runner_;
};

// Parses JSON text written in a test; fails the test on a syntax error.
Json json(std::string_view text);

}  // namespace kaiwa::testing
