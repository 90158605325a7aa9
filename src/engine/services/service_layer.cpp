#include "engine/services/service_layer.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"

namespace kaiwa {

namespace {
constexpr std::string_view kCameraPath = "System/Main Camera";
}

// A root counts only if it is alive, bears the name and has the component; otherwise a new one is
// made, so a destroyed layer is replaced on the next call.
ServiceLayer& ServiceLayer::of(World& world) {
  for (const auto& root : world.roots()) {
    if (root->alive() && root->name() == kRootName)
      if (auto* layer = root->getComponent<ServiceLayer>()) return *layer;
  }
  GameObject& root = world.createRoot(std::string(kRootName));
  root.setLayer(Layer::Advert);
  return root.addComponent<ServiceLayer>();
}

// Adding a client twice leaves one entry, so it is updated once per frame. The pointer is
// borrowed: a client must remove itself before it dies.
void ServiceLayer::addClient(Client* client) {
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
    clients_.push_back(client);
}

void ServiceLayer::removeClient(Client* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

// Without a camera the default box is returned. The half width follows the viewport's shape: size
// 5 on 450 x 800 pixels gives 5 * 450 / 800 = 2.8125. An empty viewport keeps the default half
// width, which also avoids dividing by zero.
ViewBox ServiceLayer::view() const {
  ViewBox box;
  const auto* camera = world().findComponent<Camera>(kCameraPath);
  if (!camera) return box;
  float x, y, w, h;
  camera->viewportPixels(world().screenSize(), x, y, w, h);
  box.centre = camera->object().worldPosition();
  box.half.y = camera->orthographic_size;
  if (h > 0.0f && w > 0.0f) box.half.x = camera->orthographic_size * w / h;
  return box;
}

// Returns the very object that holds the collider, not the panel above it, so tapped() has to be
// asked about that object.
GameObject* ServiceLayer::topmostUnderPointer(Vec2 screen) const {
  const auto* camera = world().findComponent<Camera>(kCameraPath);
  if (!camera) return nullptr;
  BoxCollider* hit =
      world().physics().overlapPoint(camera->screenToWorld(screen, world().screenSize()));
  if (!hit) return nullptr;
  // Only the layer's own objects count: a tap on the game below is none of its business.
  for (GameObject* o = &hit->object(); o; o = o->parent())
    if (o == &object()) return &hit->object();
  return nullptr;
}

void ServiceLayer::tick() {
  // A tap lasts for one tick, so it is dropped before the pointer is read.
  tapped_.reset();
  PointerDevice& pointer = world().pointer();
  if (pointer.touchCount() > 0) {
    const Touch touch = pointer.touch();
    if (touch.phase == TouchPhase::Began) {
      GameObject* hit = topmostUnderPointer(touch.position);
      // A press that hits nothing of the layer stores an empty handle, so a later release cannot
      // match an older press.
      pressed_ = hit ? hit->handle() : Handle<GameObject>();
    } else if (touch.phase == TouchPhase::Ended) {
      GameObject* hit = topmostUnderPointer(touch.position);
      if (hit && pressed_.get() == hit) tapped_ = hit->handle();
      pressed_.reset();
    } else if (touch.phase == TouchPhase::Cancelled) {
      pressed_.reset();
    }
  }
  const float dt = world().clock().delta_time;
  // A client may remove itself while updating.
  const std::vector<Client*> clients = clients_;
  // The loop runs over a copy, and the check against the live list skips a client that an earlier
  // one has just removed. One added meanwhile waits for the next tick.
  for (Client* c : clients)
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->update(*this, dt);
}

bool ServiceLayer::tapped(const GameObject* o) const {
  return o && tapped_.get() == o;
}

GameObject& ServiceLayer::makeChild(std::string name, int sorting) {
  GameObject& child = object().createChild(std::move(name));
  child.setSortingOrder(sorting);
  child.setActive(false);
  return child;
}

GameObject& addBox(GameObject& parent, std::string name, Vec2 at, Vec2 size, Color color,
                   float corner_radius, std::string texture) {
  GameObject& o = parent.createChild(std::move(name));
  o.setLocalPosition(at);
  auto& sprite = o.addComponent<Sprite>();
  sprite.size = size;
  sprite.color = color;
  sprite.corner_radius = corner_radius;
  sprite.texture = std::move(texture);
  return o;
}

GameObject& addLabel(GameObject& parent, std::string name, Vec2 at, std::string text,
                     float font_size, Color color, float wrap_width) {
  GameObject& o = parent.createChild(std::move(name));
  o.setLocalPosition(at);
  auto& label = o.addComponent<TextLabel>();
  label.text = std::move(text);
  label.font_size = font_size;
  label.color = color;
  label.align = HAlign::Center;
  label.valign = VAlign::Middle;
  label.wrap_width = wrap_width;
  return o;
}

void addHitArea(GameObject& object, Vec2 size) {
  auto& collider = object.addComponent<BoxCollider>();
  collider.size = size;
}

// The timer is raised even when the notice is already up, and never shortened: with 6 seconds
// left, asking for 4 keeps 6 and asking for 8 gives 8.
void LayerNotice::show(ServiceLayer& layer, const std::string& text, float seconds) {
  timer_ = std::max(timer_, seconds);
  if (root_) return;
  GameObject& root = layer.makeChild(name_, 20);
  GameObject& pill = addBox(root, "pill", {}, look_.size, {0.13f, 0.14f, 0.16f, 0.88f},
                            std::min(0.33f, look_.size.y / 2.0f));
  addLabel(pill, "text", {}, text, look_.font_size, {1.0f, 1.0f, 1.0f, 1.0f});
  root_ = root.handle();
  root.setActive(true);
  // Places the new notice at once without using up any of its time.
  update(layer, 0.0f);
}

void LayerNotice::update(ServiceLayer& layer, float delta_seconds) {
  GameObject* root = root_.get();
  if (!root) return;
  timer_ -= delta_seconds;
  if (timer_ <= 0.0f) {
    timer_ = 0.0f;
    root->world()->destroy(*root);
    root_.reset();
    return;
  }
  const ViewBox view = layer.view();
  root->setLocalPosition({view.centre.x, view.top() - look_.below_top});
}

}  // namespace kaiwa
