#pragma once
// The base of everything attached to an object: game controllers and the engine's data
// components alike. The world calls the hooks in the frame order; a hook that throws is caught
// at the hook boundary and logged with the component's path.
//
// Which per-frame hooks a type uses is declared by `frameHooks()`, so the world walks short
// lists instead of every component each frame.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace kaiwa {

class GameObject;
class World;
class FieldReader;
class Routine;

// The world's per-frame lists a component joins. Ticks are the component's own hooks; the
// animation and collider lists are the engine's (its animation players and box colliders).
enum FrameHook : unsigned {
  kNoFrameHooks = 0,
  kTick = 1u << 0,
  kLateTick = 1u << 1,
  kAnimation = 1u << 2,  // an AnimationPlayer, advanced at the animations step
  kCollider = 1u << 3,   // a BoxCollider, found by the physics queries
};

// What the draw list takes a component for. The engine's data components name themselves, so
// building a frame's picture needs no type test per component.
enum class DrawRole : unsigned char {
  None,
  Sprite,
  TextLabel,
  UIImage,
  RawImage,
  Camera,
  ClipViewport
};

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Editor fields, read from a template or the main scene before any creation hook runs.
  virtual void setFields(const FieldReader&) {}
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void tick() {}
  virtual void lateTick() {}
  virtual void onPause(bool /*paused*/) {}
  virtual void onQuit() {}
  // A named message; returns whether this component handles it.
  virtual bool receive(std::string_view /*message*/, const MessageArg& /*arg*/) { return false; }
  // A deferred call of an operation by name; returns whether the operation exists.
  virtual bool call(std::string_view /*operation*/) { return false; }
  virtual unsigned frameHooks() const { return kNoFrameHooks; }
  virtual DrawRole drawRole() const { return DrawRole::None; }

  GameObject& object() const { return *object_; }
  World& world() const;
  bool alive() const { return token_->alive; }
  bool started() const { return started_; }
  // Alive and on an object active in the hierarchy.
  bool activeAndAlive() const;
  std::string path() const;

  template <class T = Component>
  Handle<T> handle() {
    return Handle<T>(dynamic_cast<T*>(this), token_);
  }

  // Runs the routine at once up to its first suspension; it belongs to this component.
  void startRoutine(Routine routine);
  // Calls `operation` after `delay` seconds of game time (0 or less: next frame).
  void invoke(std::string operation, double delay);

 private:
  friend class GameObject;
  friend class World;
  friend std::shared_ptr<LifeToken> lifeTokenOf(const Component& c);
  GameObject* object_ = nullptr;
  std::shared_ptr<LifeToken> token_;
  bool started_ = false;
  bool created_ = false;
  bool registered_ = false;
  bool start_queued_ = false;  // on the world's list of start hooks to run
};

// The life of `c`: turns dead when `c` is destroyed, and outlives its memory.
std::shared_ptr<LifeToken> lifeTokenOf(const Component& c);

}  // namespace kaiwa
