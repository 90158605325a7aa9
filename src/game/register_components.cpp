#include "game/register_components.h"

#include "engine/core/registry.h"

namespace kaiwa::game {

void registerGameComponents(ComponentRegistry&) {}

}  // namespace kaiwa::game
