/*
 * Wires a log, registry and recording services into a World and puts a headless runner on it; the
 * world keeps pointers to members declared before it, which therefore outlive it.
 */
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace kaiwa::testing {

TestWorld::TestWorld(TestWorldOptions options) {
  log_.setEcho(false);
  log_.setCapture(true);
  registerEngineComponents(registry_);
  WorldSetup setup;
  setup.log = &log_;
  setup.registry = &registry_;
  setup.resource_root = options.resource_root;
  setup.services = services_.bundle();
  // Edited before the setup moves into the World, so it starts with the replacements.
  if (options.edit_services) options.edit_services(setup.services);
  setup.store = options.store;
  setup.fetch = options.fetch;
  setup.settings = options.settings;
  setup.seed = options.seed;
  world_ = std::make_unique<World>(std::move(setup));
  runner_ = std::make_unique<HeadlessRunner>(*world_);
}

Json json(std::string_view text) {
  JsonResult r = parseJson(text);
  EXPECT_TRUE(r.ok()) << r.error << " in " << text;
  return r.value;
}

}  // namespace kaiwa::testing
