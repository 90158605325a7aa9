#pragma once
// A named node of the scene tree. An object owns its children and its components and keeps a
// raw pointer to its parent. Destroying marks the whole subtree dead at once (no ticks, no
// messages, no look-ups, no collider hits, not drawn); the memory is freed by the world at the
// end of the frame, so code still running in this frame never touches freed memory. A child or
// component added under a destroyed object is dead from the start and is freed with it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {

class World;

class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  GameObject* parent() const { return parent_; }
  World* world() const { return world_; }
  // "System/MainProcessCode": names from the root down.
  std::string path() const;

  // Children, including inactive ones (a hidden button must still be found).
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* child(std::string_view name) const;
  // Slash-separated path below this object ("anim/base/text"); live objects only.
  GameObject* find(std::string_view path) const;
  GameObject& addChild(std::unique_ptr<GameObject> child);
  GameObject& createChild(std::string name);
  // Index among the parent's children (or among the world's roots).
  size_t siblingIndex() const { return sibling_index_; }

  // Activation.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void setActive(bool active);

  bool alive() const { return token_->alive; }
  Handle<GameObject> handle() { return Handle<GameObject>(this, token_); }

  // Transform: local position and scale; world values multiply up the tree.
  Vec2 localPosition() const { return position_; }
  void setLocalPosition(Vec2 p) { position_ = p; }
  Vec2 localScale() const { return scale_; }
  void setLocalScale(Vec2 s) { scale_ = s; }
  Vec2 worldPosition() const;
  Vec2 worldScale() const;
  // Maps a point in this object's local space to world space.
  Vec2 toWorld(Vec2 local) const;

  // Opacity, multiplied down the tree (fades).
  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = a; }
  float worldAlpha() const;

  // A colour multiplied into this object's own drawables (not its children's): a pressed
  // button's shade. White leaves the drawables' own colours as they are.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

  // Drawing order: layer, then sorting order, each inherited from the nearest ancestor that
  // sets one; then tree order.
  void setLayer(Layer layer) { layer_ = layer; }
  void setSortingOrder(int order) { sorting_order_ = order; }
  std::optional<Layer> ownLayer() const { return layer_; }
  std::optional<int> ownSortingOrder() const { return sorting_order_; }
  Layer layer() const;
  int sortingOrder() const;

  // Components.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
  }
  template <class T>
  T& addComponent() {
    auto c = std::make_unique<T>();
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  void setWorldRecursive(World* world);
  void updateActiveInHierarchy(bool parent_active);
  void markDead();

  std::string name_;
  GameObject* parent_ = nullptr;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> token_;
  size_t sibling_index_ = 0;
  bool active_ = true;
  bool active_in_hierarchy_ = true;
  Vec2 position_;
  Vec2 scale_{1.0f, 1.0f};
  float alpha_ = 1.0f;
  Color tint_;
  std::optional<Layer> layer_;
  std::optional<int> sorting_order_;
};

}  // namespace kaiwa
