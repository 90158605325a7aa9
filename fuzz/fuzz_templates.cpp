// Any bytes as an object template or a main scene: parsing, building the objects and reading
// every component's fields must neither crash nor misbehave, whatever the file holds (deep
// nesting, numbers beyond any range, unknown components, wrong kinds).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kaiwa::Log log;
  static kaiwa::ComponentRegistry registry;
  static const bool ready = [] {
    log.setEcho(false);
    kaiwa::registerEngineComponents(registry);
    return true;
  }();
  (void)ready;
  const kaiwa::JsonResult parsed =
      kaiwa::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  kaiwa::WorldSetup setup;
  setup.log = &log;
  setup.registry = &registry;
  kaiwa::World world(std::move(setup));
  // A main scene lists roots; anything else is one object.
  if (const kaiwa::Json* roots = parsed.value.find("roots"); roots && roots->isArray()) {
    for (const kaiwa::Json& root : roots->items()) world.instantiateJson(root);
  } else {
    world.instantiateJson(parsed.value);
  }
  return 0;
}
