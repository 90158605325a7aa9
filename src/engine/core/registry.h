#pragma once
// Component type names to factories, so templates and the main scene can name the
// components they carry ("Sprite", "MainProcessCode") and set their editor fields.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace kaiwa {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void add(std::string name) {
    factories_[std::move(name)] = [] { return std::make_unique<T>(); };
  }
  void add(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
  std::unique_ptr<Component> create(std::string_view name) const;
  bool has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// The engine's own data components: Sprite, TextLabel, UIImage, RawImage, Canvas,
// ClipViewport, Camera, BoxCollider, AnimationPlayer, AudioSource, ScrollView.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace kaiwa
