#pragma once
// Point and downward-ray queries over the world's box colliders. When several colliders
// contain a point, the one drawn last (on top) wins; the ray breaks ties at distance 0 the same
// way, so both queries always agree on a button under the pointer.

#include <optional>
#include <vector>

#include "engine/core/types.h"

namespace kaiwa {

class BoxCollider;
class GameObject;

struct RayHit {
  BoxCollider* collider = nullptr;
  float distance = 0.0f;
  Vec2 point;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics {
 public:
  void add(BoxCollider* c) { colliders_.push_back(c); }
  void remove(BoxCollider* c);
  // Drops destroyed colliders; the world calls it before it frees destroyed objects.
  void removeDead();

  BoxCollider* overlapPoint(Vec2 p) const;
  // Cast from `origin` towards -y without a length limit; a collider containing the origin
  // is hit at distance 0.
  RayHit raycastDown(Vec2 origin) const;

  size_t size() const { return colliders_.size(); }

 private:
  static bool counts(const BoxCollider* c);
  std::vector<BoxCollider*> colliders_;
};

// True when `a` is drawn after (on top of) `b`: layer, then sorting order, then tree order.
bool drawnAfter(const GameObject& a, const GameObject& b);

}  // namespace kaiwa
