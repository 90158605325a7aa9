#pragma once
// The advertising SDK of the desktop: house adverts of our own, drawn on the service layer at
// the SDK's sizes and anchored positions (banner 320 x 50, medium rectangle 300 x 250, bottom
// centred or in the centre of the view; the interstitial full screen with its close button
// after a short delay). A load takes `latency_seconds` of game time and fails with a chance of
// `fail_rate` (0 to 1), so a tester can run with slow fill or with none; a failed banner or
// rectangle reports to the listener as an SDK's load-failure event does. Closing a shown
// interstitial raises the closed event exactly once.
//
// Events are raised from the layer's tick on the main thread, never inside the call that
// caused them, as an SDK's callbacks arrive later.

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "engine/core/handle.h"
#include "engine/services/advert_catalogue.h"
#include "engine/services/modal_card.h"
#include "engine/services/service_layer.h"
#include "engine/services/services.h"

namespace kaiwa {

class GameObject;
class Log;
class World;

struct HouseAdvertSettings {
  float latency_seconds = 1.0f;
  float fail_rate = 0.0f;
  float close_delay_seconds = 2.0f;
  uint64_t seed = 1;
  std::string catalogue_path;  // the artwork file; empty: plain cards
};

class HouseAdverts : public Advertising, public ServiceLayer::Client {
 public:
  HouseAdverts(Log& log, HouseAdvertSettings settings);
  ~HouseAdverts() override;

  // Puts the adverts into `world`'s service layer; call before the first message arrives.
  void attach(World& world);

  int createView(const std::string& unit_id, AdSize size, AdPosition position,
                 AdListener* listener) override;
  void loadView(int view) override;
  void showView(int view) override;
  void hideView(int view) override;
  void destroyView(int view) override;
  void loadInterstitial(const std::string& unit_id, AdListener* listener) override;
  bool isInterstitialLoaded() const override { return interstitial_.state == State::Loaded; }
  void showInterstitial() override;
  void destroyInterstitial() override;
  void removeListener(AdListener* listener) override;

  void update(ServiceLayer& layer, float delta_seconds) override;

  // What a tester or a test looks at.
  bool viewVisible(int view) const;
  GameObject* viewObject(int view) const;
  bool interstitialShowing() const { return card_.isOpen(); }
  GameObject* interstitialCloseButton() const { return card_.closeButton(); }

 private:
  enum class State { None, Loading, Loaded, Failed };
  struct View {
    std::string unit;
    AdSize size = AdSize::Banner;
    AdPosition position = AdPosition::Bottom;
    State state = State::None;
    float timer = 0.0f;
    bool shown = false;
    size_t art = 0;
    AdListener* listener = nullptr;
    Handle<GameObject> object;
  };
  struct Interstitial {
    std::string unit;
    State state = State::None;
    float timer = 0.0f;
    size_t art = 0;
    AdListener* listener = nullptr;
  };

  // Finishes a load: true when it filled.
  bool fill();
  void build(View& view);
  void place(View& view, const ViewBox& box);

  Log& log_;
  HouseAdvertSettings settings_;
  AdvertCatalogue catalogue_;
  std::mt19937_64 random_;
  Handle<ServiceLayer> layer_;
  std::map<int, View> views_;
  int next_view_ = 1;
  size_t next_art_ = 0;
  Interstitial interstitial_;
  AdListener* showing_listener_ = nullptr;  // of the interstitial on screen
  ModalCard card_{"Interstitial", 10, ModalCard::Shape::FullScreen};
};

}  // namespace kaiwa
