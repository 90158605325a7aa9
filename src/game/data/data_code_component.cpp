#include "game/data/data_code_component.h"

#include "engine/core/world.h"

namespace kaiwa::game {

void DataCodeComponent::onCreate() {
  data_.setLog(&world().log());
}

}  // namespace kaiwa::game
