/*
 * Finds buttons, labels and colliders in the object tree and passes touches to the world's
 * pointer. Points are screen pixels at the interface; the main camera converts them to and from
 * world space, where the colliders lie. Without that camera no button is found and no point counts
 * as on screen.
 */
#include "bots/screen.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"

namespace kaiwa::bots {

namespace {

// Depth-first search that passes over a match without an enabled collider and goes on into its
// children. A returned object thus has a BoxCollider, which button() dereferences untested.
kaiwa::GameObject* findNamed(kaiwa::GameObject* o, std::string_view name) {
  if (!o->alive() || !o->activeInHierarchy()) return nullptr;
  if (o->name() == name) {
    auto* box = o->getComponent<kaiwa::BoxCollider>();
    if (box && box->enabled) return o;
  }
  for (const auto& child : o->children())
    if (kaiwa::GameObject* hit = findNamed(child.get(), name)) return hit;
  return nullptr;
}

}  // namespace

kaiwa::GameObject* rootOf(kaiwa::GameObject* o) {
  while (o && o->parent()) o = o->parent();
  return o;
}

kaiwa::Camera* Screen::camera() const {
  return world_.findComponent<kaiwa::Camera>("System/Main Camera");
}

std::optional<Spot> Screen::button(kaiwa::GameObject* root, std::string_view name) const {
  kaiwa::Camera* cam = camera();
  if (!root || !cam) return std::nullopt;
  kaiwa::GameObject* o = findNamed(root, name);
  if (!o) return std::nullopt;
  kaiwa::Box b = o->getComponent<kaiwa::BoxCollider>()->worldBox();
  Vec2 centre{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
  Spot spot{o, cam->worldToScreen(centre, world_.screenSize())};
  // Only the centre counts: a button partly in view with its centre outside yields none.
  if (!onScreen(spot.screen)) return std::nullopt;
  return spot;
}

kaiwa::GameObject* Screen::topmostAt(Vec2 screen) const {
  kaiwa::Camera* cam = camera();
  if (!cam) return nullptr;
  kaiwa::BoxCollider* c =
      world_.physics().overlapPoint(cam->screenToWorld(screen, world_.screenSize()));
  return c ? &c->object() : nullptr;
}

bool Screen::onScreen(Vec2 p) const {
  kaiwa::Camera* cam = camera();
  if (!cam) return false;
  float x, y, w, h;
  cam->viewportPixels(world_.screenSize(), x, y, w, h);
  // The far edges are excluded: with x = 10 and w = 100, 10 is inside and 110 is not.
  return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}

// An empty result can mean a missing or hidden object, no label, or a label that is empty.
std::string Screen::text(kaiwa::GameObject* root, std::string_view path) const {
  kaiwa::GameObject* o = root ? root->find(path) : nullptr;
  if (!o || !o->alive() || !o->activeInHierarchy()) return "";
  auto* label = o->getComponent<kaiwa::TextLabel>();
  return label ? label->text : "";
}

bool Screen::shown(kaiwa::GameObject* root, std::string_view path) const {
  kaiwa::GameObject* o = root ? root->find(path) : nullptr;
  return o && o->alive() && o->activeInHierarchy();
}

// Hands over both halves of the touch at once, whereas press() leaves the finger down until
// release().
void Screen::tap(Vec2 p) {
  world_.pointer().press(p);
  world_.pointer().release(p);
}
void Screen::press(Vec2 p) {
  world_.pointer().press(p);
}
void Screen::move(Vec2 p) {
  world_.pointer().move(p);
}
void Screen::release(Vec2 p) {
  world_.pointer().release(p);
}

}  // namespace kaiwa::bots
