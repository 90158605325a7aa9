#include "engine/services/store_busy_notice.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"

namespace kaiwa {

StoreBusyNotice::~StoreBusyNotice() {
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void StoreBusyNotice::attach(World& world) {
  if (!world.hasStore()) return;
  store_ = &world.store();
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
}

void StoreBusyNotice::update(ServiceLayer& layer, float delta_seconds) {
  if (!store_ || !store_->lockedByAnother()) return;
  const size_t refused = store_->refusedSaves();
  if (!shown_) {
    shown_ = true;
    refused_seen_ = refused;
    show(layer, kFirstSeconds);
  } else if (refused > refused_seen_) {
    refused_seen_ = refused;
    show(layer, kRefusedSaveSeconds);
  }
  GameObject* root = notice_.get();
  if (!root) return;
  timer_ -= delta_seconds;
  if (timer_ <= 0.0f) {
    root->world()->destroy(*root);
    notice_.reset();
    return;
  }
  // Near the top, where the share notice also goes: both are short-lived.
  const ViewBox view = layer.view();
  root->setLocalPosition({view.centre.x, view.top() - 1.7f});
}

void StoreBusyNotice::show(ServiceLayer& layer, float seconds) {
  timer_ = std::max(timer_, seconds);
  if (notice_) return;
  GameObject& root = layer.makeChild("StoreBusyNotice", 20);
  GameObject& pill = addBox(root, "pill", {}, {4.8f, 1.15f}, {0.13f, 0.14f, 0.16f, 0.9f}, 0.3f);
  addLabel(pill, "text", {}, kText, 0.25f, {1.0f, 1.0f, 1.0f, 1.0f});
  notice_ = root.handle();
  root.setActive(true);
}

}  // namespace kaiwa
