/*
 * Keeps the scene tree consistent as it changes, and works out values that depend on an object's
 * place in it. Activation, the world pointer and death are pushed down to descendants and stored
 * there; world position, scale, opacity, layer and sorting order are computed by walking up the
 * parents on each call.
 */
#include "engine/core/object.h"

#include "engine/core/world.h"

namespace kaiwa {

GameObject::GameObject(std::string name)
    : name_(std::move(name)), token_(std::make_shared<LifeToken>()) {}

GameObject::~GameObject() {
  token_->alive = false;
  // Children first, then components: a component's destructor may still look at its object.
  children_.clear();
  // Marks them all before any is freed, so a component's destructor finds its siblings already
  // dead.
  for (auto& c : components_) c->token_->alive = false;
  components_.clear();
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

GameObject* GameObject::child(std::string_view name) const {
  for (auto& c : children_)
    if (c->alive() && c->name_ == name) return c.get();
  return nullptr;
}

// For "anim/base" this looks up child "anim", then "base" below it. An empty path gives this
// object itself.
GameObject* GameObject::find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    at = at->child(part);
    if (!at) return nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

GameObject& GameObject::addChild(std::unique_ptr<GameObject> child) {
  GameObject& ref = *child;
  // Under a destroyed object it is dead at once, before the world can register any of it.
  if (!alive()) child->markDead();
  child->parent_ = this;
  child->sibling_index_ = children_.size();
  children_.push_back(std::move(child));
  // Comes before the world pointer is set, so for a child without a world it settles the flags but
  // queues no starts.
  ref.updateActiveInHierarchy(active_in_hierarchy_);
  if (world_) {
    ref.setWorldRecursive(world_);
    world_->adopt(ref);
  }
  return ref;
}

GameObject& GameObject::createChild(std::string name) {
  return addChild(std::make_unique<GameObject>(std::move(name)));
}

void GameObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  updateActiveInHierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

void GameObject::updateActiveInHierarchy(bool parent_active) {
  const bool was_active = active_in_hierarchy_;
  active_in_hierarchy_ = parent_active && active_;
  // Components that never started start when they first become active.
  if (!was_active && active_in_hierarchy_ && world_ && alive())
    for (auto& c : components_) world_->queueStart(*c);
  // Children keep their own active_ flag, so one switched off by itself stays off when its parent
  // comes back.
  for (auto& c : children_) c->updateActiveInHierarchy(active_in_hierarchy_);
}

Vec2 GameObject::worldScale() const {
  return parent_ ? parent_->worldScale() * scale_ : scale_;
}

// With position (10, 0) and scale (2, 2), local (3, 0) becomes (16, 0); a root parent at (100, 0)
// with scale (0.5, 0.5) then makes it (108, 0).
Vec2 GameObject::toWorld(Vec2 local) const {
  Vec2 p = position_ + local * scale_;
  return parent_ ? parent_->toWorld(p) : p;
}

Vec2 GameObject::worldPosition() const {
  return parent_ ? parent_->toWorld(position_) : position_;
}

float GameObject::worldAlpha() const {
  return parent_ ? parent_->worldAlpha() * alpha_ : alpha_;
}

Layer GameObject::layer() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o->layer_) return *o->layer_;
  return Layer::Screen;
}

int GameObject::sortingOrder() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o->sorting_order_) return *o->sorting_order_;
  return 0;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  component->object_ = this;
  if (!alive()) component->token_->alive = false;
  components_.push_back(std::move(component));
  if (world_) {
    // adopt gets the whole object, so components attached earlier are passed to it again.
    world_->adopt(*this);
  }
  return ref;
}

void GameObject::setWorldRecursive(World* world) {
  world_ = world;
  for (auto& c : children_) c->setWorldRecursive(world);
}

void GameObject::markDead() {
  // A dead object has no live descendants, since additions below it are marked dead on arrival, so
  // the walk can stop.
  if (!token_->alive) return;
  token_->alive = false;
  for (auto& c : components_) c->token_->alive = false;
  for (auto& c : children_) c->markDead();
}

}  // namespace kaiwa
