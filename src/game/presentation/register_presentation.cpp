/*
 * Ties the outline, sorting and camera-fitting classes to the string names under which scene data
 * asks for them; registerGameComponents calls this as its last step.
 */
#include "game/presentation/register_presentation.h"

#include "engine/core/registry.h"
#include "game/presentation/camera_fit.h"
#include "game/presentation/outline_text.h"

namespace kaiwa::game {

void registerPresentationComponents(kaiwa::ComponentRegistry& registry) {
  registry.add<OutlineText>("OutlineText");
  registry.add<setTextMeshSortingOrder>("setTextMeshSortingOrder");
  registry.add<FixAspectFor3DCamera>("FixAspectFor3DCamera");
  registry.add<FixAspectFor2DCamera>("FixAspectFor2DCamera");
}

}  // namespace kaiwa::game
