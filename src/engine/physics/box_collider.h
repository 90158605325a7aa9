#pragma once
// A 2D box collider: the button area of an object. Its box follows the object's world
// position and scale; only live colliders on active objects are found by queries. The world
// registers it with its physics when the collider joins the world, and drops it once destroyed.

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace kaiwa {

class BoxCollider : public Component {
 public:
  void setFields(const FieldReader& f) override;
  unsigned frameHooks() const final { return kCollider; }

  Vec2 size{1.0f, 1.0f};
  Vec2 offset;
  bool enabled = true;

  Box worldBox() const;
};

}  // namespace kaiwa
