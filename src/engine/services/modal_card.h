#pragma once
// A full-screen advert of the service layer (the interstitial, the placement panel): while it
// is up it covers the whole view with a collider, so every tap lands on it and none reaches
// the game; its close button appears after a delay and is the only way out, as with a phone's
// full-screen adverts.

#include <string>

#include "engine/core/handle.h"
#include "engine/core/types.h"
#include "engine/services/advert_catalogue.h"

namespace kaiwa {

class GameObject;
class ServiceLayer;

class ModalCard {
 public:
  enum class Shape { FullScreen, Card };
  ModalCard(std::string name, int sorting, Shape shape)
      : name_(std::move(name)), sorting_(sorting), shape_(shape) {}

  // Builds the objects (once per showing) and shows them; the close button waits `close_delay`
  // game seconds.
  void open(ServiceLayer& layer, const AdvertArt& art, float close_delay);
  // Keeps the card fitted to the view and counts down; true in the frame its close button was
  // tapped, after which the card is gone.
  bool update(ServiceLayer& layer, float delta_seconds);
  void close();
  bool isOpen() const { return static_cast<bool>(root_); }
  // The close button while it can be pressed, else null (tests and the autoplay bot tap it).
  GameObject* closeButton() const;

 private:
  void fit(ServiceLayer& layer);

  std::string name_;
  int sorting_;
  Shape shape_;
  Handle<GameObject> root_;
  Handle<GameObject> close_;
  float close_timer_ = 0.0f;
  Vec2 fitted_half_;
};

}  // namespace kaiwa
