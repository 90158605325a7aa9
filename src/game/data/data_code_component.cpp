/*
 * Hands the world's log to the store on creation, and finds the store by scene path.
 */
#include "game/data/data_code_component.h"

#include "engine/core/world.h"

namespace kaiwa::game {

void DataCodeComponent::onCreate() {
  data_.setLog(&world().log());
}

DataCode* findDataCode(kaiwa::World& world) {
  auto* c = world.findComponent<DataCodeComponent>(DataCodeComponent::kPath);
  return c ? &c->data() : nullptr;
}

}  // namespace kaiwa::game
