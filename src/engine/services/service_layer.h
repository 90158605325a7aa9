#pragma once
// Where the desktop stand-ins of the phone services appear in the game: one root object,
// "ServiceLayer", on the advert layer, above every panel and popup and below the fade. The
// house adverts, the placement panel and the share notice are its children, drawn and hit by
// the engine like anything else, so a shown advert swallows the pointer inside its rectangle
// and a full-screen one takes every tap.
//
// Its one component ticks the stand-ins (clients) once per frame with the game time passed,
// and tells them which of the layer's objects was tapped: pressed and released on the same
// object while that object was the topmost under the pointer.
//
// Placement is in world units relative to the main camera's view, so an advert anchored at
// the bottom stays at the bottom of what the player sees whatever the window's shape. Sizes in
// the advertising SDK's units (density-independent pixels) map to the game's design of
// 450 x 800 such units over the camera's ten units of height.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {

class GameObject;
class World;

// The rectangle the main camera shows, in world units.
struct ViewBox {
  Vec2 centre;
  Vec2 half{2.8125f, 5.0f};
  float bottom() const { return centre.y - half.y; }
  float top() const { return centre.y + half.y; }
};

class ServiceLayer : public Component {
 public:
  static constexpr std::string_view kRootName = "ServiceLayer";
  static constexpr float kUnitsPerDp = 10.0f / 800.0f;

  class Client {
   public:
    virtual ~Client() = default;
    // Once per frame, after the layer has looked at the pointer.
    virtual void update(ServiceLayer& layer, float delta_seconds) = 0;
  };

  // The world's layer, made on first use.
  static ServiceLayer& of(World& world);

  void addClient(Client* client);
  void removeClient(Client* client);

  unsigned frameHooks() const override { return kTick; }
  void tick() override;

  ViewBox view() const;
  // True in the frame in which `object` was tapped.
  bool tapped(const GameObject* object) const;

  // A new child of the layer, inactive until its owner shows it, drawn at `sorting` among the
  // layer's children.
  GameObject& makeChild(std::string name, int sorting);

 private:
  GameObject* topmostUnderPointer(Vec2 screen) const;

  std::vector<Client*> clients_;
  Handle<GameObject> pressed_;
  Handle<GameObject> tapped_;
};

// The pieces the stand-ins draw with, each a child of `parent` at local position `at`.
GameObject& addBox(GameObject& parent, std::string name, Vec2 at, Vec2 size, Color color,
                   float corner_radius = 0.0f, std::string texture = {});
GameObject& addLabel(GameObject& parent, std::string name, Vec2 at, std::string text,
                     float font_size, Color color, float wrap_width = 0.0f);
// A box collider of `size` on `object`: it swallows the pointer there.
void addHitArea(GameObject& object, Vec2 size);

// A short-lived notice of the layer: one text on a dark pill near the top of the view, gone
// when its time is up. Its owner shows it and passes on the layer's updates.
class LayerNotice {
 public:
  struct Look {
    Vec2 size;
    float font_size;
    float below_top;  // world units from the top of the view to the pill's centre
  };
  LayerNotice(std::string name, Look look) : name_(std::move(name)), look_(look) {}

  // Shows `text` for at least `seconds` more; a notice already up keeps its text.
  void show(ServiceLayer& layer, const std::string& text, float seconds);
  // Counts down, keeps the notice in place, and takes it away when its time is up.
  void update(ServiceLayer& layer, float delta_seconds);
  // The notice while it shows, else null.
  GameObject* object() const { return root_.get(); }

 private:
  std::string name_;
  Look look_;
  Handle<GameObject> root_;
  float timer_ = 0.0f;
};

}  // namespace kaiwa
