#pragma once
// The placement and engagement service of the desktop. Whether it is connected, whether
// requested content becomes ready, and whether completion reports fail are settings, so a
// tester can steer each branch of the game's placement calls. Ready content, when shown, is a
// house placement panel on the service layer that closes like the interstitial; a completion
// report goes into the local event file.

#include <set>
#include <string>

#include "engine/core/handle.h"
#include "engine/services/advert_catalogue.h"
#include "engine/services/modal_card.h"
#include "engine/services/service_layer.h"
#include "engine/services/services.h"

namespace kaiwa {

class EventFile;
class Log;
class World;

struct HousePlacementSettings {
  bool connected = true;
  bool content_ready = true;
  bool report_fails = false;
  float close_delay_seconds = 2.0f;
  std::string catalogue_path = {};
};

class HousePlacements : public Placements, public ServiceLayer::Client {
 public:
  HousePlacements(Log& log, EventFile& events, HousePlacementSettings settings);
  ~HousePlacements() override;
  void attach(World& world);

  bool isConnected() const override { return settings_.connected; }
  void createPlacement(const std::string& name) override;
  void requestContent(const std::string& name) override;
  bool isContentReady(const std::string& name) const override;
  void showContent(const std::string& name) override;
  bool actionComplete(const std::string& action_id) override;

  void update(ServiceLayer& layer, float delta_seconds) override;
  bool panelShowing() const { return card_.isOpen(); }
  GameObject* panelCloseButton() const { return card_.closeButton(); }

 private:
  Log& log_;
  EventFile& events_;
  HousePlacementSettings settings_;
  AdvertCatalogue catalogue_;
  Handle<ServiceLayer> layer_;
  std::set<std::string> placements_;
  std::set<std::string> ready_;
  size_t shown_ = 0;
  ModalCard card_{"Placement", 11, ModalCard::Shape::Card};
};

}  // namespace kaiwa
