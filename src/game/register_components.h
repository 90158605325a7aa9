#pragma once
// The game's component types by the names the main scene and the templates use. The engine's
// own types (Sprite, Camera, ...) are registered separately by registerEngineComponents.

namespace kaiwa {
class ComponentRegistry;
}

namespace kaiwa::game {

void registerGameComponents(kaiwa::ComponentRegistry& registry);

}  // namespace kaiwa::game
