/*
 * Builds a modal panel from a blocker, artwork and a close button under one root object, then
 * drives it frame by frame. After open, update must run every frame: it refits the blocker, counts
 * down to the button and turns a tap into close. The handles to root and button are the shared
 * state, and an empty root means no card is up.
 */
#include "engine/services/modal_card.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "engine/services/service_layer.h"

namespace kaiwa {

namespace {

constexpr float kCloseSize = 0.62f;
// A card keeps the phone-shaped proportion of its artwork, as large as the view allows.
constexpr float kCardAspect = 0.75f;

}  // namespace

void ModalCard::open(ServiceLayer& layer, const AdvertArt& art, float close_delay) {
  close();
  GameObject& root = layer.makeChild(name_, sorting_);
  root_ = root.handle();
  const ViewBox view = layer.view();
  fitted_half_ = view.half;
  root.setLocalPosition(view.centre);

  // Everything below the card is out of reach while it is up.
  GameObject& blocker = addBox(root, "blocker", {}, view.half * 2.0f, {0.0f, 0.0f, 0.0f, 0.72f});
  addHitArea(blocker, view.half * 2.0f);

  Vec2 card = view.half * 2.0f;
  // The width leads until the height passes 80% of the view. With a half view of 8 by 5, the width
  // 13.76 would need a height of 18.35, so the height becomes 8 and the width 6.
  if (shape_ == Shape::Card) {
    card.x = view.half.x * 2.0f * 0.86f;
    card.y = card.x / kCardAspect;
    if (card.y > view.half.y * 2.0f * 0.8f) {
      card.y = view.half.y * 2.0f * 0.8f;
      card.x = card.y * kCardAspect;
    }
  }
  GameObject& art_root = root.createChild("art");
  AdvertCatalogue::draw(art_root, art, card);

  // The centre sits 0.75 of the button's size in from each edge, leaving a gap of a quarter.
  const Vec2 corner{card.x * 0.5f - kCloseSize * 0.75f, card.y * 0.5f - kCloseSize * 0.75f};
  GameObject& close = addBox(root, "close", corner, {kCloseSize, kCloseSize},
                             {1.0f, 1.0f, 1.0f, 0.95f}, kCloseSize * 0.5f);
  addLabel(close, "mark", {}, "×", kCloseSize * 0.7f, {0.2f, 0.21f, 0.23f, 1.0f});
  addHitArea(close, {kCloseSize, kCloseSize});
  close.setActive(close_delay <= 0.0f);
  close_ = close.handle();
  close_timer_ = close_delay;
  root.setActive(true);
}

void ModalCard::fit(ServiceLayer& layer) {
  GameObject* root = root_.get();
  if (!root) return;
  const ViewBox view = layer.view();
  root->setLocalPosition(view.centre);
  if (view.half == fitted_half_) return;
  // The window changed shape: the blocker follows the view (the artwork keeps its size).
  fitted_half_ = view.half;
  if (GameObject* blocker = root->child("blocker")) {
    if (auto* s = blocker->getComponent<Sprite>()) s->size = view.half * 2.0f;
    if (auto* c = blocker->getComponent<BoxCollider>()) c->size = view.half * 2.0f;
  }
}

bool ModalCard::update(ServiceLayer& layer, float delta_seconds) {
  if (!root_) return false;
  fit(layer);
  GameObject* close = close_.get();
  if (!close) return false;
  if (!close->activeSelf()) {
    close_timer_ -= delta_seconds;
    if (close_timer_ <= 0.0f) close->setActive(true);
    // The frame that reveals the button takes no tap; the next update is the first that can.
    return false;
  }
  if (!layer.tapped(close)) return false;
  // The local variable hides the method's name, hence the explicit this.
  this->close();
  return true;
}

void ModalCard::close() {
  if (GameObject* root = root_.get()) root->world()->destroy(*root);
  root_.reset();
  close_.reset();
}

GameObject* ModalCard::closeButton() const {
  GameObject* c = close_.get();
  return c && c->activeInHierarchy() ? c : nullptr;
}

}  // namespace kaiwa
