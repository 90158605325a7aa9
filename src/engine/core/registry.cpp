/*
 * Makes components from their type names through registered factories, and registers the engine's
 * own components under the names they are looked up by.
 */
#include "engine/core/registry.h"

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/input/scroll_view.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"

namespace kaiwa {

// An unknown name gives null, so callers must check; otherwise the caller owns the component
// returned.
std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

// create finds these names only after this has run on the same registry.
void registerEngineComponents(ComponentRegistry& r) {
  r.add<Sprite>("Sprite");
  r.add<TextLabel>("TextLabel");
  r.add<UIImage>("UIImage");
  r.add<RawImage>("RawImage");
  r.add<Canvas>("Canvas");
  r.add<ClipViewport>("ClipViewport");
  r.add<Camera>("Camera");
  r.add<BoxCollider>("BoxCollider");
  r.add<AnimationPlayer>("AnimationPlayer");
  r.add<AudioSource>("AudioSource");
  r.add<ScrollView>("ScrollView");
}

}  // namespace kaiwa
