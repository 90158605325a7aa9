#pragma once
// Registers the presentation helpers (outlined text, text sorting, camera fitting) with the
// component registry, so templates and the main scene can carry them by name.

namespace kaiwa {
class ComponentRegistry;
}

namespace kaiwa::game {

void registerPresentationComponents(kaiwa::ComponentRegistry& registry);

}  // namespace kaiwa::game
