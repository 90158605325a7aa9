/*
 * Polls the store once per frame through the service layer and shows the notice when the file is
 * locked elsewhere, then again when the count of refused saves grows.
 */
#include "engine/services/store_busy_notice.h"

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
    // Refusals from before the first showing become the baseline, so only later ones bring the
    // notice back.
    refused_seen_ = refused;
    notice_.show(layer, kText, kFirstSeconds);
  } else if (refused > refused_seen_) {
    refused_seen_ = refused;
    notice_.show(layer, kText, kRefusedSaveSeconds);
  }
  notice_.update(layer, delta_seconds);
}

}  // namespace kaiwa
