#pragma once

namespace kaiwa {
class ComponentRegistry;
}

namespace kaiwa::game {

// Every game component, under the type names the main scene and the templates use.
void registerGameComponents(ComponentRegistry& registry);

}  // namespace kaiwa::game
