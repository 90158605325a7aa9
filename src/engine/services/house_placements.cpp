/*
 * Serves placement calls from settings alone: a placement must be created before a request can
 * make it ready, and showing it spends that readiness on one modal card. The layer's tick reaches
 * the card through update, so nothing can be shown until attach has been called.
 */
#include "engine/services/house_placements.h"

#include "engine/log/log.h"
#include "engine/services/event_file.h"

namespace kaiwa {

HousePlacements::HousePlacements(Log& log, EventFile& events, HousePlacementSettings settings)
    : log_(log), events_(events), settings_(std::move(settings)) {
  // Written as a negated comparison so that NaN, like a negative delay, also becomes zero.
  if (!(settings_.close_delay_seconds >= 0.0f)) settings_.close_delay_seconds = 0.0f;
  if (!settings_.catalogue_path.empty()) catalogue_.load(settings_.catalogue_path, log_);
}

HousePlacements::~HousePlacements() {
  // The handle yields null when there is no layer, and then there is nothing to unregister from.
  if (ServiceLayer* layer = layer_.get()) layer->removeClient(this);
}

void HousePlacements::attach(World& world) {
  ServiceLayer& layer = ServiceLayer::of(world);
  layer.addClient(this);
  layer_ = layer.handle<ServiceLayer>();
}

void HousePlacements::createPlacement(const std::string& name) {
  placements_.insert(name);
}

void HousePlacements::requestContent(const std::string& name) {
  if (!settings_.connected || !placements_.count(name)) return;
  if (settings_.content_ready) ready_.insert(name);
}

bool HousePlacements::isContentReady(const std::string& name) const {
  return ready_.count(name) != 0;
}

void HousePlacements::showContent(const std::string& name) {
  ServiceLayer* layer = layer_.get();
  // These checks come before the erase, so a showing refused because a card is already open leaves
  // the content ready.
  if (!ready_.count(name) || !layer || card_.isOpen()) return;
  // Shown content is used up: the next showing needs a new request.
  ready_.erase(name);
  card_.open(*layer, catalogue_.art(AdvertCatalogue::Kind::Placement, shown_++),
             settings_.close_delay_seconds);
}

bool HousePlacements::actionComplete(const std::string& action_id) {
  if (settings_.report_fails || !settings_.connected) return false;
  return events_.append("placements", "actionComplete", {{"action_id", action_id}});
}

void HousePlacements::update(ServiceLayer& layer, float delta_seconds) {
  card_.update(layer, delta_seconds);
}

}  // namespace kaiwa
