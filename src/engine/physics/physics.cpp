/*
 * Keeps a list of box colliders and answers point and downward-ray queries by scanning it from end
 * to end. Both queries pass colliders through one liveness check, compute world boxes afresh, so a
 * moved object needs no update here, and settle ties with drawnAfter. The list holds bare
 * pointers, so a collider has to leave it before it is freed.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/core/field_reader.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"

namespace kaiwa {

void BoxCollider::setFields(const FieldReader& f) {
  f.read("size", size);
  f.read("offset", offset);
  f.read("enabled", enabled);
}

Box BoxCollider::worldBox() const {
  Vec2 scale = object().worldScale();
  Vec2 centre = object().toWorld(offset);
  // The absolute scale keeps a mirrored object's box the right way round: size 2 at scale -3 gives
  // a half width of 3.
  Vec2 half{size.x * 0.5f * std::abs(scale.x), size.y * 0.5f * std::abs(scale.y)};
  return {centre - half, centre + half};
}

void Physics::remove(BoxCollider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void Physics::removeDead() {
  std::erase_if(colliders_, [](const BoxCollider* c) { return !c->alive(); });
}

bool Physics::counts(const BoxCollider* c) {
  return c->enabled && c->activeAndAlive();
}

BoxCollider* Physics::overlapPoint(Vec2 p) const {
  BoxCollider* best = nullptr;
  for (BoxCollider* c : colliders_) {
    if (!counts(c) || !c->worldBox().contains(p)) continue;
    // Two colliders on one object tie, and the one registered first stays.
    if (!best || drawnAfter(c->object(), best->object())) best = c;
  }
  return best;
}

RayHit Physics::raycastDown(Vec2 origin) const {
  RayHit best;
  for (BoxCollider* c : colliders_) {
    if (!counts(c)) continue;
    Box b = c->worldBox();
    if (origin.x < b.min.x || origin.x > b.max.x || b.min.y > origin.y) continue;
    // A box with its top at 3 is 2 below an origin at 5; one spanning 4 to 6 holds that origin and
    // gives 0.
    float distance = b.max.y >= origin.y ? 0.0f : origin.y - b.max.y;
    if (!best || distance < best.distance ||
        (distance == best.distance && drawnAfter(c->object(), best.collider->object()))) {
      best = {c, distance, {origin.x, origin.y - distance}};
    }
  }
  return best;
}

namespace {

// Path of sibling indices from the root, for tree order.
void treeIndices(const GameObject& o, std::vector<size_t>& out) {
  if (o.parent()) treeIndices(*o.parent(), out);
  out.push_back(o.siblingIndex());
}

}  // namespace

bool drawnAfter(const GameObject& a, const GameObject& b) {
  if (a.layer() != b.layer()) return a.layer() > b.layer();
  if (a.sortingOrder() != b.sortingOrder()) return a.sortingOrder() > b.sortingOrder();
  // Sibling paths such as {0, 2} and {0, 2, 1} share a prefix; the shorter sorts first, so the
  // child counts as later.
  std::vector<size_t> ia, ib;
  treeIndices(a, ia);
  treeIndices(b, ib);
  // Pre-order: a parent is drawn before its children.
  return std::lexicographical_compare(ib.begin(), ib.end(), ia.begin(), ia.end());
}

}  // namespace kaiwa
